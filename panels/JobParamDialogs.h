// The parameter lists of a job, one panel each: the input, output and negative output parameters
// of a SINGLE-ECU-JOB and the input and output parameters of a MULTIPLE-ECU-JOB. Each is one
// ordered list with an up-down control that moves the selected parameter.
#pragma once

#include "editors/DialogBases.h"
#include "lists/GridInstances.h"
#include "panels/PanelGrids.h"

// What the five panels share: the list set-up, New, Delete and the row moves.
class CJobParamDialog : public CSubDialog {
    DECLARE_DYNAMIC(CJobParamDialog)
public:
    BOOL OnInitDialog() override;
    // The host's enable call has no effect; readOnly and writable() decide whether the list can be
    // edited.
    void enableControls(int enable) override {}
    void onNewCommand() override;
    void onDeleteCommand() override;
    // The up-down control's step: +1 towards the end of the job's list.
    LRESULT moveRows(int step);

    ODBObject* job() const { return m_job.get(); }
    // Gives the base class access to the grid that the derived template owns. It must not be
    // called from the base constructor, where the derived part does not exist yet.
    virtual CEditListControl& list() = 0;

    // The list's shape: its controls, profile name and row class.
    struct Shape {
        UINT listId;
        UINT spinId;
        // Only the pointer is kept, also in the copy each panel holds, so the text must outlive
        // the panel; a string literal does.
        const char16_t* listName;
        // Used twice: to initialise the grid and to pick the rows that Delete may remove.
        DbObjectClass rowClass;
    };
    const Shape& shape() const { return m_shape; }

protected:
    // Keeps job only when its class id equals jobClass; otherwise job() returns null.
    CJobParamDialog(ODBObject* job, DbObjectClass jobClass, DbManager* manager, bool readOnly, const Shape& shape);
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    bool writable() const;

    // The job's operations on the panel's list.
    virtual void addColumns() = 0;
    virtual void fill() = 0;
    // This and the operations below dereference the job unchecked, so callers must test writable()
    // first. fill needs a job too, which OnInitDialog tests.
    virtual void appendParam() = 0;
    virtual void removeParam(ODBObject* param) = 0;
    // at is the position in the job's list; the return value goes back to the shared row-move
    // code.
    virtual int moveUp(uint32_t at) = 0;
    virtual int moveDown(uint32_t at) = 0;

    ODBObjectPtr m_job;
    DbManager* m_manager = nullptr;
    // A copy, so the Shape passed to the constructor need not outlive the panel.
    Shape m_shape;
};

// Binds the shared panel to one kind of job and parameter. Job is a smart pointer type, Param
// selects the columns, Grid is the list control and Ops names the job's methods for this list.
template <class Job, class Param, class Grid, class Ops>
class CJobParamDialogT : public CJobParamDialog {
public:
    CEditListControl& list() override { return m_list; }
    CPartCellsGrid<Grid, namedParamCell> m_list;

protected:
    CJobParamDialogT(ODBObject* job, DbManager* manager, bool readOnly, const Shape& shape)
        : CJobParamDialog(job, Job::classId, manager, readOnly, shape) {}
    void addColumns() override;
    // m_job is untyped, so each operation builds the typed pointer from it; the class check in the
    // base constructor is what makes this conversion fit.
    void fill() override { m_list.fillFromParent(Job(m_job)); }
    void appendParam() override { Ops::append(*Job(m_job)); }
    void removeParam(ODBObject* param) override { Ops::remove(*Job(m_job), param); }
    int moveUp(uint32_t at) override { return Ops::up(*Job(m_job), at); }
    int moveDown(uint32_t at) override { return Ops::down(*Job(m_job), at); }
};

// Builds a struct of static functions from a member name by token pasting: with InputParams, up(j,
// 3) calls j.moveInputParamsUp(3). The job class must therefore offer append, remove, move Up and
// move Down under exactly that naming pattern.
#define KELMOT_JOB_PARAM_OPS(Name, JobClass, Member)                                  \
    struct Name {                                                                     \
        static void append(JobClass& j) { j.append##Member(); }                       \
        static void remove(JobClass& j, ODBObject* p) { j.remove##Member(p); }        \
        static int up(JobClass& j, uint32_t i) { return j.move##Member##Up(i); }      \
        static int down(JobClass& j, uint32_t i) { return j.move##Member##Down(i); }  \
    };
// The Ops struct must belong to the same job class as the Job pointer in the panel's template
// arguments, or its calls do not compile.
KELMOT_JOB_PARAM_OPS(SingleJobInputOps, OmxSingleEcuJob, InputParams)
KELMOT_JOB_PARAM_OPS(SingleJobOutputOps, OmxSingleEcuJob, OutputParams)
KELMOT_JOB_PARAM_OPS(SingleJobNegOutputOps, OmxSingleEcuJob, NegOutputParams)
KELMOT_JOB_PARAM_OPS(MultipleJobInputOps, OmxMultipleEcuJob, InputParams)
KELMOT_JOB_PARAM_OPS(MultipleJobOutputOps, OmxMultipleEcuJob, OutputParams)
#undef KELMOT_JOB_PARAM_OPS

class CInputParamDialog
    : public CJobParamDialogT<OmxSingleEcuJobPtr, OmxInputParam, CInputParamsControl, SingleJobInputOps> {
    DECLARE_DYNAMIC(CInputParamDialog)
public:
    CInputParamDialog(ODBObject* job, DbManager* manager, bool readOnly);
};

class CMUL_ECU_JOB_InputParamDialog
    : public CJobParamDialogT<OmxMultipleEcuJobPtr, OmxInputParam, CMul_ECU_Job_InputParamsControl, MultipleJobInputOps> {
    // Has the same parameter class as the single job's input panel, and so the same columns; the
    // job type, grid and operations differ.
    DECLARE_DYNAMIC(CMUL_ECU_JOB_InputParamDialog)
public:
    CMUL_ECU_JOB_InputParamDialog(ODBObject* job, DbManager* manager, bool readOnly);
};

class COutputParamDialog
    : public CJobParamDialogT<OmxSingleEcuJobPtr, OmxOutputParam, COutputParamsControl, SingleJobOutputOps> {
    DECLARE_DYNAMIC(COutputParamDialog)
public:
    COutputParamDialog(ODBObject* job, DbManager* manager, bool readOnly);
};

class CMUL_ECU_JOB_OutputParamDialog
    : public CJobParamDialogT<OmxMultipleEcuJobPtr, OmxOutputParam, CMul_ECU_Job_OutputParamsControl, MultipleJobOutputOps> {
    DECLARE_DYNAMIC(CMUL_ECU_JOB_OutputParamDialog)
public:
    CMUL_ECU_JOB_OutputParamDialog(ODBObject* job, DbManager* manager, bool readOnly);
};

class CNegOutputParamDialog
    : public CJobParamDialogT<OmxSingleEcuJobPtr, OmxNegOutputParam, CNegOutputParamControlSingleECUJob, SingleJobNegOutputOps> {
    // Its parameter class has neither the semantic nor the default value column, which addColumns
    // leaves out by type.
    DECLARE_DYNAMIC(CNegOutputParamDialog)
public:
    CNegOutputParamDialog(ODBObject* job, DbManager* manager, bool readOnly);
};
