// Names and texts of elements: short names, IDs, text contents, TIs, SIs, the long name with the
// short-name fallback, and the show-only description preview.
#pragma once

#include "appconfig/profilenames.h"
#include "editors/Attributes.h"
#include "editors/TextEdit.h"

// The ODX ID of any element that has one (the identified base of the named elements).
struct AttrOdxId {
    template <class T> static MString get(const T& e) {
        auto* i = omxCast<OmxIdentifiedObject>(const_cast<ODBObject*>(reinterpret_cast<const ODBObject*>(&e)));
        return i ? i->getOdxId() : MString();
    }
    template <class T> static void set(T& e, const char16_t* v) {
        if (auto* i = omxCast<OmxIdentifiedObject>(reinterpret_cast<ODBObject*>(&e))) i->setOdxId(v);
    }
};
// The OID of an element: its identified base's or a class's own (INPUT-PARAM's, ...); a class
// without one shows nothing and stores nothing.
bool hasOidMember(const ODBObject* o);
MString oidOf(const ODBObject* o);
void setOidOf(ODBObject* o, const char16_t* v);
struct AttrOid {
    template <class T> static MString get(const T& e) { return oidOf(reinterpret_cast<const ODBObject*>(&e)); }
    template <class T> static void set(T& e, const char16_t* v) { setOidOf(reinterpret_cast<ODBObject*>(&e), v); }
};
// The content of an element's LONG-NAME; nothing without a LONG-NAME object.
struct AttrLongNameContent {
    template <class T> static MString get(const T& e) {
        auto ln = e.getLongName();
        return ln ? ln->getContent() : MString();
    }
    template <class T> static void set(T& e, const char16_t* v) {
        if (auto ln = e.getLongName()) ln->setContent(v);
    }
};

template <class T> using CShortNameStringEdit = CStringEditT<T, AttrShortName>;
template <class T> using CXmlIdStringEdit = CStringEditT<T, AttrOdxId>;
template <class T> using CXmlOidStringEdit = CStringEditT<T, AttrOid>;
template <class T> using CContentStringEdit = CStringEditT<T, AttrContent>;
template <class T> using CTiStringEdit = CStringEditT<T, AttrTi>;
template <class T> using CSiStringEdit = CStringEditT<T, AttrSi>;

// The marker after a short name shown in place of an empty long name.
inline constexpr LPCTSTR kShortNameMarker = kelmot::names::NoLongNameMark;

// The LONG-NAME of an element; an empty one shows the short name and the marker. A text that
// still ends with the marker stores nothing; the short name is never written.
template <class T>
class CSnLnStringEdit : public CStringEditT<T, AttrLongNameContent> {
public:
    using CStringEditT<T, AttrLongNameContent>::boundObject;
    void refresh() override {
        this->guardedShow([&] {
            CString text;
            formatValue(reinterpret_cast<ODBObject*>(boundObject), text);
            setWindowTextIfChanged(this, text);
        });
    }
    void formatValue(ODBObject* object, CString& text) override {
        text.Empty();
        T* e = omxCast<T>(object);
        if (!e) return;
        text = CString(AttrLongNameContent::get(*e));
        if (text.IsEmpty()) text = CString(e->getShortName()) + kShortNameMarker;
    }
    void commit() override {
        this->commitBound(*this, [&](T* e) {
            CString text;
            this->GetWindowText(text);
            if (text.Right(6) == kShortNameMarker) return;
            AttrLongNameContent::set(*e, static_cast<const char16_t*>(text));
        });
    }
    void clear() override {
        if (!boundObject) return;
        this->guardedWrite([&] {
            AttrLongNameContent::set(*boundObject, u"");
        });
    }
};

// A one-line, show-only preview of a DESC: leading tags go, ten characters and " ...".
template <class T>
class CContentStringEditDlg : public CStringEditT<T, AttrContent> {
public:
    using CStringEditT<T, AttrContent>::boundObject;
    static CString stripXhtmlForPreview(CString xhtml) {
        if (xhtml.IsEmpty()) return CString();
        static const char16_t* const tags[] = {u"<p>",  u"<b>",   u"<u>",   u"<i>",   u"<br>",  u"<ul>",  u"<ol>",
                                               u"<li>", u"<sup>", u"<sub>", u"</p>",  u"</b>",  u"</u>",  u"</i>",
                                               u"</br>", u"</ul>", u"</ol>", u"</li>", u"</sup>", u"</sub>"};
        for (bool again = true; again;) {
            xhtml.TrimLeft(u' ');
            again = false;
            for (const char16_t* tag : tags) {
                const CString t(tag);
                if (xhtml.Left(t.GetLength()) == t) {
                    xhtml = xhtml.Mid(t.GetLength());
                    again = true;
                    break;
                }
            }
        }
        return xhtml.Left(10) + u" ...";
    }
    void refresh() override {
        this->guardedShow([&] {
            CString text = u"strDescEditCellContentEmpty";
            if (boundObject) {
                const CString content(boundObject->getContent());
                text = !content.IsEmpty() ? stripXhtmlForPreview(content)
                       : CString(boundObject->getTi()).IsEmpty() ? CString() : CString(u" ...");
            }
            setWindowTextIfChanged(this, text);
        });
    }
    void formatValue(ODBObject* object, CString& text) override {
        text.Empty();
        if (T* e = omxCast<T>(object)) text = stripXhtmlForPreview(CString(e->getContent()));
    }
    void commit() override {}
    void clear() override {}
};
