#pragma once

namespace MOLVE::Manager {

// How an acquisition ends: an inactive instance was handed out, a new one may be made, or the
// queue is at its cap.
enum class PoolResult { Found, MayMake, Refused };

}  // namespace MOLVE::Manager
