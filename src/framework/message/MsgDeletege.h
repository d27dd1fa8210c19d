#pragma once

#include "framework/message/Callback.h"
#include "framework/message/Msg.h"

namespace MOLVE::Message {

// A listener of the message bus. Removal matches by identity (see Callback).
using MsgDeletege = Callback<const Msg&>;

}  // namespace MOLVE::Message
