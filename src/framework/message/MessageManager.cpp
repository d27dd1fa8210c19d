#include "framework/message/MessageManager.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>

#include "framework/utils/Extend.h"

namespace MOLVE::Message {
namespace {

std::string Demangled(const std::type_info& type) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// C++ exceptions carry no stack trace, so that part of the line stays empty.
constexpr const char* kNoStackTrace = "";

void LogFailure(int type, const std::string& message, const std::string& text) {
    Extend::Error("SendMessage: \n" + std::to_string(type) + ",\n " + message + ",\n " + kNoStackTrace +
                  ",\n " + text);
}

}  // namespace

void MessageManager::RegisterListener(int type, const MsgDeletege& handle) {
    if (handle.Empty()) return;
    auto& list = MsgMap[type];
    if (!list) list = std::make_shared<InvocationList<const Msg&>>();
    list->Add(handle);
}

void MessageManager::RemoveListener(int type, const MsgDeletege& handle) {
    if (handle.Empty()) return;
    const auto it = MsgMap.find(type);
    if (it == MsgMap.end()) return;
    it->second->Remove(handle);
}

void MessageManager::Clear() {
    MsgMap.clear();
}

void MessageManager::SendMsg(int type, std::any data) {
    const auto it = MsgMap.find(type);
    if (it == MsgMap.end() || it->second->Empty()) return;
    // Held here: a listener may Clear() the bus, which would free the entry being delivered.
    const std::shared_ptr<const InvocationList<const Msg&>> listeners = it->second;
    const Msg msg(type, std::move(data));
    try {
        listeners->Invoke(msg);
    } catch (const std::exception& e) {
        LogFailure(type, e.what(), Demangled(typeid(e)) + ": " + e.what());
    } catch (...) {
        const std::type_info* thrown = abi::__cxa_current_exception_type();
        const std::string name = thrown != nullptr ? Demangled(*thrown) : std::string("unknown error");
        LogFailure(type, "an exception of type " + name, name);
    }
}

}  // namespace MOLVE::Message
