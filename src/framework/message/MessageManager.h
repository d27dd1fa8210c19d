#pragma once

#include <any>
#include <memory>
#include <unordered_map>

#include "framework/message/InvocationList.h"
#include "framework/message/Msg.h"
#include "framework/message/MsgDeletege.h"
#include "framework/singleton/Singleton.h"

namespace MOLVE::Message {

// A bus of messages keyed by an integer type. Listeners of a type are called in registration
// order with one shared Msg. Main thread only.
class MessageManager : public MOLVE::Manager::Singleton<MessageManager> {
public:
    // An empty handle is ignored; the same handle registered twice is called twice.
    void RegisterListener(int type, const MsgDeletege& handle);
    // Removes the last registration of handle. Unknown types and handles change nothing.
    void RemoveListener(int type, const MsgDeletege& handle);
    void Clear();

    // A listener that throws ends the delivery of this message: the error is logged and goes no
    // further. Listeners may register and remove listeners while being called; that delivery
    // goes on over the listeners as they were when it began.
    void SendMsg(int type, std::any data = {});

private:
    friend class MOLVE::Manager::Singleton<MessageManager>;
    MessageManager() = default;

    // An entry stays, possibly empty, after its last listener was removed. Shared, so a delivery
    // keeps its list alive through a Clear() from one of its listeners.
    std::unordered_map<int, std::shared_ptr<InvocationList<const Msg&>>> MsgMap;
};

}  // namespace MOLVE::Message
