// The database overview picture: a box per COMPARAM-SPEC and diagnostic layer in rows by kind,
// with inheritance lines (a triangle under the parent) and plain lines for references.
#pragma once

#include "lists/ScrollDrawCtrl.h"
#include "platform/mfc/afxcoll.h"
#include "platform/orvadb/omx.h"

class CLayerItem {
public:
    CLayerItem(ODBObject* object, int rowType);
    virtual ~CLayerItem();
    virtual void draw(CDC* dc);

    CString name;
    RECT rectangle{0, 0, 0, 0};
    int centreX = 0;
    POINT topAnchor{0, 0};
    POINT bottomAnchor{0, 0};
    int width = 0;
    bool selected = false;
    ODBObject* object = nullptr;   // one reference held
    bool placed = false;
    int rowType = 0;

protected:
    void drawBox(CDC* dc, bool rounded);
};

class CLayerItemEcuShared : public CLayerItem {
public:
    // The row type is taken only when it is one of the ECU-SHARED-DATA rows 1, 3, 5, 7.
    CLayerItemEcuShared(ODBObject* object, int rowType);
    void draw(CDC* dc) override { drawBox(dc, true); }
};

class CLayerItemComparmSpec : public CLayerItem {
public:
    explicit CLayerItemComparmSpec(ODBObject* object) : CLayerItem(object, 0) {}
    void draw(CDC* dc) override { drawBox(dc, true); }
};

class CConnection {
public:
    CConnection(CLayerItem* from, CLayerItem* to);
    virtual ~CConnection() = default;
    virtual void draw(CDC* dc) = 0;
    POINT fromPoint;
    POINT toPoint;
    CLayerItem* fromItem;
    CLayerItem* toItem;
};

class CInheritConnection : public CConnection {
public:
    using CConnection::CConnection;
    void draw(CDC* dc) override;
};

class CRefConnection : public CConnection {
public:
    using CConnection::CConnection;
    void draw(CDC* dc) override;
};

class CLayerCollection {
public:
    virtual ~CLayerCollection() { clearItems(); }
    void addItem(CLayerItem* item);
    CLayerItem* findItem(const ODBObject* object) const;
    bool containsEcuShared(const ODBObject* object) const;
    CLayerItem* hitTest(POINT point) const;
    void clearRowSelection(const CLayerItem* item);
    void clearItems();
    void layoutItems();
    void drawItems(CDC* dc);
    // Arrays 1..6: protocols, functional groups, base variants, ECU variants, ECU-SHARED-DATA, comparam specs.
    CArray<CLayerItem*, CLayerItem*>& array(int number) { return m_arrays[number - 1]; }
    // The array (1..6) of a row type; 0 for none.
    static int arrayOfRowType(int rowType);
    int extentX = 0;
    int extentY = 0;

private:
    CArray<CLayerItem*, CLayerItem*> m_arrays[6];
};

class CConnectionCollection {
public:
    virtual ~CConnectionCollection() { clear(); }
    void addInheritConnection(CLayerItem* parent, CLayerItem* child);
    void addRefConnection(CLayerItem* referenced, CLayerItem* referencing);
    void clear();
    void draw(CDC* dc);
    CArray<CConnection*, CConnection*> connections;
};

class CLayerDiagramCtrl : public CScrollDrawCtrl {
    DECLARE_DYNCREATE(CLayerDiagramCtrl)
public:
    CLayerDiagramCtrl() = default;
    ~CLayerDiagramCtrl() override;

    void setRoot(OmxKelmotDbPtr root, bool selectable);
    virtual BOOL createDiagram(const RECT& rect, CWnd* parent, UINT id);
    void draw(CDC* dc) override;

    CLayerCollection& getLayers() { return m_layers; }
    CConnectionCollection& getConnections() { return m_connections; }
    // The fill colour of a row type (white for any other).
    static COLORREF itemColour(int rowType);

protected:
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    void buildItems();
    void buildConnections();

    OmxKelmotDbPtr m_root;
    CLayerCollection m_layers;
    CConnectionCollection m_connections;
    int m_selectable = 0;

    DECLARE_MESSAGE_MAP()
};
