// Configuration documents of server scripts. A document is a JSON file whose root object
// carries "type": 400 (a server script) with "resultLight" and an ordered "actions" list;
// every action carries its numeric "type" and the attributes of its class.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Settara {

class RefCounted {
public:
    virtual ~RefCounted() = default;
    void addRef() const { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void release() const
    {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

private:
    mutable std::atomic<int> m_refs{0};
};

template <class T>
class sptr {
public:
    sptr() = default;
    sptr(T* p) : m_p(p) { if (m_p) m_p->addRef(); }
    sptr(const sptr& o) : m_p(o.m_p) { if (m_p) m_p->addRef(); }
    sptr(sptr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    template <class U>
    sptr(const sptr<U>& o) : sptr(static_cast<T*>(o.get())) {}
    ~sptr() { if (m_p) m_p->release(); }
    sptr& operator=(sptr o) { std::swap(m_p, o.m_p); return *this; }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

// Downcast that gives an empty pointer for an object of another class.
template <class T, class U>
sptr<T> sptr_cast(const sptr<U>& p)
{
    return sptr<T>(dynamic_cast<T*>(p.get()));
}

enum TypeCode : int32_t {
    TypeRyxServerScript = 400,
    TypeExecuteAction = 402,
    TypeSelectAction = 403,
    TypeQuicktestAction = 418,
    TypeFlashingAction = 421,
    TypeUnlockAction = 439,
};

class ConfigObject : public RefCounted {
public:
    explicit ConfigObject(int32_t typeId) : m_typeId(typeId) {}
    int32_t getTypeId() const { return m_typeId; }

private:
    int32_t m_typeId;
};

// A target and a service, as used for preparation and unlock services.
struct CfxServicePart {
    std::u16string targetName;
    std::u16string serviceName;
};

struct CfxTargetFilterEntry {
    std::u16string name;
    uint8_t kind = 0;
};

struct CfxVehicleReportPart {
    std::u16string reportName;
    std::u16string firstText;
    std::u16string secondText;
    std::u16string scopeName;
};

class CfxSelectAction : public ConfigObject {
public:
    CfxSelectAction() : ConfigObject(TypeSelectAction) {}
    std::u16string projectName;
    std::u16string vehicleInformationName;
    bool connect = false;
};

class CfxExecuteAction : public ConfigObject {
public:
    CfxExecuteAction() : ConfigObject(TypeExecuteAction) {}
    bool hasServiceName() const { return m_hasServiceName; }
    const std::u16string& getServiceName() const { return m_serviceName; }
    void setServiceName(std::u16string n) { m_serviceName = std::move(n); m_hasServiceName = true; }

private:
    bool m_hasServiceName = false;
    std::u16string m_serviceName;
};

// Attributes shared by the quick-test and the flashing action.
class CfxTargetAction : public ConfigObject {
public:
    using ConfigObject::ConfigObject;
    bool hasPreparationService = false;
    CfxServicePart preparationService;
    std::vector<std::u16string> targetNames;
    std::vector<CfxTargetFilterEntry> targetFilters;
};

class CfxQuicktestAction : public CfxTargetAction {
public:
    CfxQuicktestAction() : CfxTargetAction(TypeQuicktestAction) {}
    std::vector<std::u16string> dtcStatusNames;
    bool hasFirstDtcReadOption = false;
    bool firstDtcReadOption = false;
    bool hasSecondDtcReadOption = false;
    bool secondDtcReadOption = false;
    std::vector<std::u16string> stepNames;
    bool hasTestType = false;
    std::u16string testTypeName;
    bool hasVehicleReport = false;
    CfxVehicleReportPart vehicleReport;
};

class CfxFlashingAction : public CfxTargetAction {
public:
    CfxFlashingAction() : CfxTargetAction(TypeFlashingAction) {}
};

class CfxUnlockAction : public ConfigObject {
public:
    CfxUnlockAction() : ConfigObject(TypeUnlockAction) {}
    bool hasUnlockService = false;
    CfxServicePart unlockService;
};

// An action of a type code this library has no class for; kept so the list keeps its order.
class CfxOtherAction : public ConfigObject {
public:
    using ConfigObject::ConfigObject;
};

class CfxRyxServerScript : public ConfigObject {
public:
    CfxRyxServerScript() : ConfigObject(TypeRyxServerScript) {}
    bool getResultLight() const { return resultLight; }
    std::size_t getActionCount() const { return actions.size(); }
    sptr<ConfigObject> getAction(std::size_t i) const { return actions.at(i); }
    bool resultLight = false;
    std::vector<sptr<ConfigObject>> actions;
};

class ConfigBase : public RefCounted {
public:
    // Reads the document; false (and an empty root) when the file is missing, is not
    // JSON or holds an attribute of the wrong kind. `lastError` then says why.
    bool load(const std::string& path, int flags, int reserved);
    sptr<ConfigObject> getRoot() const { return m_root; }
    void close() { m_root = {}; }
    const std::string& lastError() const { return m_error; }

private:
    sptr<ConfigObject> m_root;
    std::string m_error;
};

sptr<ConfigBase> createConfigBase();

}  // namespace Settara
