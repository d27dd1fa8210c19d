#include "framework/update/UpdateExtend.h"

#include "framework/update/UpdateManager.h"

namespace MOLVE::Manager {

void UpdateExtend::Regist(IUpdate* update, UpdateMode mode) {
    UpdateManager::Instance()->Regist(update, mode);
}

void UpdateExtend::Remove(IUpdate* update, UpdateMode mode) {
    if (MonoSingleton<UpdateManager>::IsApplicationOut()) return;
    UpdateManager::Instance()->Remove(update, mode);
}

}  // namespace MOLVE::Manager
