/*
 * Walks the object tree of one variant and hands each visited element, with a readable path, to
 * matchObjectAttributes, which gets the line sink and the matcher. The order is the variant
 * itself, its services with their request and responses, then the data dictionary: DTC DOPs,
 * environment data descriptions, environment data and tables. Paths grow by one
 * "<Kind::ShortName>" step per level, and Walk carries the sink and matcher through the whole run.
 */
#include "ecuview/EcuSearch.h"

#include "ecuview/EcuViewTreeView.h"
#include "platform/orvadb/omx.h"
#include "platform/orvadb/orvadb.h"

namespace {

// The kind brings its own opening "<" and "::", so "<Param::" and the short name Speed append
// "<Param::Speed>". A null or unnamed element appends "<Param::>".
CString part(const CString& path, const char16_t* kind, ODBObject* element) {
    OmxNamedObjectPtr named(element && element->isA(eOmxClass_NamedObject) ? element : nullptr);
    return path + kind + CString(named ? named->getShortName() : MString()) + u">";
}

// Holds references, so it must not outlive the arguments of searchEcuObjects.
struct Walk {
    const SearchLineSink& out;
    const SearchTextMatcher& matcher;
    void match(ODBObject* o, const CString& path) const { matchObjectAttributes(out, o, matcher, path); }
    template <class Owner>
    void params(Owner& owner, const CString& path) const {
        for (uint32_t i = 0; i < owner.getParamsCount(); ++i) {
            OmxParamPtr p = owner.getParams(i);
            if (p) match(p.get(), part(path, u"<Param::", p.get()));
        }
    }
    template <class Message>
    void message(ODBObject* m, const char16_t* kind, const CString& path) const {
        // The class test comes before the static_cast, which checks nothing itself; a null or
        // differently typed target is skipped along with its parameters.
        Message* typed = m && m->isA(omxClassOf<Message>()) ? static_cast<Message*>(m) : nullptr;
        if (!typed) return;
        const CString p = part(path, kind, m);
        match(m, p);
        params(*typed, p);
    }
    // Has no general definition: using message with another type needs a specialization such as
    // those below.
    template <class T>
    static DbObjectClass omxClassOf();
};

template <>
DbObjectClass Walk::omxClassOf<OmxRequest>() { return 6; }
// Positive and negative responses share this class; the kind text passed to message tells them
// apart in the path.
template <>
DbObjectClass Walk::omxClassOf<OmxResponse>() { return 7; }

}  // namespace

void searchEcuObjects(const SearchLineSink& out, ODBObject* variant, const SearchTextMatcher& matcher) {
    OmxDiagLayerPtr layer(variant && (variant->isA(eOmxClass_BaseVariant) || variant->isA(eOmxClass_EcuVariant)) ? variant : nullptr);
    if (!layer) return;
    const Walk walk{out, matcher};
    const CString path(variant->getPath());
    walk.match(variant, path);
    // Responses are reached through the services, so one referenced by two services is reported
    // under both paths.
    for (uint32_t i = 0; i < layer->getDiagCommsCount(); ++i) {
        OmxDiagServicePtr service(layer->getDiagComms(i).get());
        if (!service) continue;
        const CString ps = part(path, u"<DiagService::", service.get());
        walk.match(service.get(), ps);
        if (ODBObjectPtr request = service->getRequestRefTarget())
            walk.message<OmxRequest>(request.get(), u"<Request::", ps);
        for (uint32_t r = 0; r < service->getPosResponseRefsCount(); ++r)
            if (ODBObjectPtr response = service->getPosResponseRefsTarget(r))
                walk.message<OmxResponse>(response.get(), u"<PosResponse::", ps);
        for (uint32_t r = 0; r < service->getNegResponseRefsCount(); ++r)
            if (ODBObjectPtr response = service->getNegResponseRefsTarget(r))
                walk.message<OmxResponse>(response.get(), u"<NegResponse::", ps);
    }
    OmxDiagDataDictionarySpecPtr dd = layer->getDiagDataDictionarySpec();
    if (dd) {
        for (uint32_t i = 0; i < dd->getDtcDopsCount(); ++i) {
            OmxDtcDopPtr dop = dd->getDtcDops(i);
            walk.match(dop.get(), part(path, u"<DtcDop::", dop.get()));
        }
        for (uint32_t i = 0; i < dd->getEnvDataDescsCount(); ++i) {
            OmxEnvDataDescPtr desc = dd->getEnvDataDescs(i);
            const CString pd = part(path, u"<EnvDataDesc::", desc.get());
            walk.match(desc.get(), pd);
            // Environment data listed by a description appears here below that description,
            // without its parameters. The next loop visits the dictionary's own entries directly
            // below the variant, with parameters, so the same element can be reported under two
            // paths.
            for (const ODBObjectPtr& data : listedEnvDatas(desc.get()))
                walk.match(data.get(), part(pd, u"<EnvData::", data.get()));
        }
        for (uint32_t i = 0; i < dd->getEnvDatasCount(); ++i) {
            OmxEnvDataPtr data = dd->getEnvDatas(i);
            const CString pe = part(path, u"<EnvData::", data.get());
            walk.match(data.get(), pe);
            walk.params(*data, pe);
        }
        for (uint32_t i = 0; i < dd->getTablesCount(); ++i) {
            OmxTablePtr table = dd->getTables(i);
            const CString pt = part(path, u"<Table::", table.get());
            walk.match(table.get(), pt);
            // Rows extend the table's path, giving "<Table::T><TableRow::R>" below the variant.
            for (uint32_t r = 0; r < table->getTableRowsCount(); ++r) {
                OmxTableRowPtr row = table->getTableRows(r);
                walk.match(row.get(), part(pt, u"<TableRow::", row.get()));
            }
        }
    }
}
