// What a page that shows a DOP's internal constraint offers the coded-type panel inside it: the
// constraint's editors depend on the coded type's base data type.
#pragma once

class CInternalConstraintHost {
public:
    virtual ~CInternalConstraintHost() = default;
    // Deletes and builds again the page's internal-constraint panel.
    virtual void recreateInternalConstraintPanel() = 0;
};
