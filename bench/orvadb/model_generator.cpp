/*
 * Builds a synthetic database model by looking up members in the class metadata, so an object
 * lands in the first list of its owner that accepts its class. Control runs from build through the
 * Gen methods, from a container down to layers, dictionary entries, services, requests and
 * parameters. The counters in Gen are shared state: the object count ends the loops, and the text
 * count tells a caller how many bytes are string contents. An id is the layer name, a dot and the
 * object's name, and links spell the same string again, so both sides must change together.
 */
#include "bench/orvadb/model_generator.h"

using namespace orvadb;

namespace orvadbbench {

// The isA test lets a list declared for a base class match a derived item. A null owner gives
// null, which is how add copes with a parent that was not created.
const MemberMeta* holderOf(const ODBObject* owner, DbObjectClass item) {
    const ClassMeta* ic = classMeta(item);
    if (!owner || !ic) return nullptr;
    for (const MemberMeta* m : owner->getClassMeta()->objectMembers)
        if (m->itemClass && ic->isA(m->itemClass)) return m;
    return nullptr;
}

namespace {

// A concrete class of the subtree of `base` with an element of its own (a PARAM kind, ...).
DbObjectClass concrete(DbObjectClass base, const char* xsi) {
    // An empty element name rules a class out; a null xsi accepts the first class left in table
    // order.
    for (const ClassMeta* c : allClasses())
        if (c->isA(classMeta(base)) && *c->element && (!xsi || std::string_view(c->xsiType) == xsi)) return c->id;
    return base;
}

}  // namespace

// Returns an empty pointer when the owner has no fitting list or creation fails, and counts the
// object only after both succeed. An empty id leaves the id member unset, as for parameters.
ODBObjectPtr Gen::add(ODBObject* owner, DbObjectClass cls, const std::string& name, const std::string& id) {
    const MemberMeta* m = holderOf(owner, cls);
    if (!m) return {};
    ODBObjectPtr o = createObject(owner, m, cls);
    if (!o) return {};
    ++objects;
    const ClassMeta* c = o->getClassMeta();
    if (c->shortName) text(o.get(), c->shortName, name);
    if (c->odxId && !id.empty()) text(o.get(), c->odxId, id);
    return o;
}

void Gen::text(ODBObject* o, const MemberMeta* m, const std::string& t) {
    setTextUtf8(o, m, t);
    // Counts two bytes per character as UTF-16 text, exact for the ASCII names made here: "SID"
    // adds 6.
    textBytes += t.size() * 2;
}

// An attribute wins over an element of the same name, and an unknown name changes nothing. Only
// members of kind Text add to textBytes.
void Gen::scalar(ODBObject* o, const char* xml, const std::string& v) {
    const ClassMeta* c = o->getClassMeta();
    const MemberMeta* m = c->memberByXml(xml, MemberForm::Attr);
    if (!m) m = c->memberByXml(xml, MemberForm::Elem);
    if (!m) return;
    setTextUtf8(o, m, v);
    if (m->kind == MemberKind::Text) textBytes += v.size() * 2;
}

// Hands over the id as a string without looking up the target here, so a misspelt id goes
// unnoticed at this point.
void Gen::link(ODBObject* o, const char* odxlinkElem, const std::string& id) {
    for (const MemberMeta* m : o->getClassMeta()->members) {
        if (m->kind == MemberKind::Ref && std::string_view(m->xmlName) == odxlinkElem) {
            getReference(o, m)->setOdxLink(fromUtf8(id));
            textBytes += id.size() * 2;
            return;
        }
    }
}

// The target is tested only between layers, so a started layer is always finished. With all adds
// succeeding a layer makes 2 + 100 + 2400 + 1500 * 14 = 23,502 objects, so a target of 1,000,000
// ends at 1,010,597, in the third layer of the eleventh container.
void build(Gen& g, size_t target) {
    OmxKelmotDbPtr root = g.db->getRoot();
    const DbObjectClass paramCls = concrete(eOmxClass_Param, "VALUE");
    const DbObjectClass constCls = concrete(eOmxClass_Param, "CODED-CONST");
    int layerNo = 0;
    for (int c = 0; g.objects < target; ++c) {
        std::string cn = "DLC_Powertrain_" + std::to_string(c);
        ODBObjectPtr cont = g.add(root.get(), eOmxClass_DiagLayerContainer, cn, cn);
        // layerNo runs on across containers, which keeps the id prefixes unique: the second
        // container starts at layer 4.
        for (int l = 0; l < 4 && g.objects < target; ++l, ++layerNo) {
            std::string ln = "BV_EngineControl_" + std::to_string(layerNo);
            ODBObjectPtr layer = g.add(cont.get(), eOmxClass_BaseVariant, ln, ln);
            const MemberMeta* dm = holderOf(layer.get(), eOmxClass_DiagDataDictionarySpec);
            ODBObjectPtr dd = dm ? createObject(layer.get(), dm, eOmxClass_DiagDataDictionarySpec) : ODBObjectPtr();
            ++g.objects;
            for (int u = 0; u < 100; ++u) {
                std::string un = "Unit_DegreeCelsius_" + std::to_string(u);
                ODBObjectPtr unit = g.add(dd.get(), eOmxClass_Unit, un, ln + "." + un);
                if (unit) g.scalar(unit.get(), "DISPLAY-NAME", "degC");
            }
            for (int d = 0; d < 2400; ++d) {
                std::string dn = "DOP_CoolantTemperature_" + std::to_string(d);
                ODBObjectPtr dop = g.add(dd.get(), eOmxClass_DataObjectProp, dn, ln + "." + dn);
                if (!dop) break;
                // The divisor must not exceed the number of units above; each unit serves 24 DOPs.
                g.link(dop.get(), "UNIT-REF", ln + ".Unit_DegreeCelsius_" + std::to_string(d % 100));
            }
            for (int s = 0; s < 1500; ++s) {
                std::string sn = "ReadDataByIdentifier_" + std::to_string(s);
                ODBObjectPtr svc = g.add(layer.get(), eOmxClass_DiagService, sn, ln + "." + sn);
                g.scalar(svc.get(), "SEMANTIC", "CURRENTDATA");
                std::string rn = "RQ_" + sn;
                ODBObjectPtr req = g.add(layer.get(), eOmxClass_Request, rn, ln + "." + rn);
                g.link(svc.get(), "REQUEST-REF", ln + "." + rn);
                // This keeps 15 services per layer, so a caller needs seven layers to get 100 of
                // them.
                if (s % 100 == 0) g.some.push_back(svc);
                for (int p = 0; p < 12; ++p) {
                    ODBObjectPtr par = g.add(req.get(), p < 2 ? constCls : paramCls,
                                             p == 0 ? "SID" : "Param_Value_" + std::to_string(p), "");
                    if (!par) break;
                    g.scalar(par.get(), "SEMANTIC", p == 0 ? "SERVICE-ID" : "DATA");
                    g.scalar(par.get(), "BYTE-POSITION", std::to_string(p));
                    // The sum runs from 2 to 1510 with these bounds; the modulo keeps the link on
                    // an existing DOP if there are ever more services.
                    if (p < 2) g.scalar(par.get(), "CODED-VALUE", p == 0 ? "34" : "61840");
                    else g.link(par.get(), "DOP-REF", ln + ".DOP_CoolantTemperature_" + std::to_string((s + p) % 2400));
                }
            }
        }
    }
}

}  // namespace orvadbbench
