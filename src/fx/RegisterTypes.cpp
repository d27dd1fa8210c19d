#include "fx/RegisterTypes.h"

#include "fx/BezierTween.h"
#include "fx/FXManager.h"
#include "fx/HitReaction.h"
#include "fx/VibratorBtnUI.h"
#include "fx/anim/BobAndSpin.h"
#include "fx/anim/ClickPunchSelf.h"
#include "fx/anim/MoveSelf.h"
#include "fx/anim/PunchSelf.h"
#include "fx/anim/RotateSelf.h"
#include "fx/anim/UnClickPunchSelf.h"
#include "fx/art/ArtSceneManager.h"
#include "fx/art/CombineMesh.h"
#include "fx/art/PaletteTint.h"
#include "fx/art/ScreenShot.h"
#include "platform/core/Fields.h"

namespace crowdbus::fx {

void RegisterTypes(engine::TypeRegistry& registry) {
    engine::RegisterType<BezierTween>(registry);
    engine::RegisterType<FXManager>(registry);
    engine::RegisterType<HitReaction>(registry);
    engine::RegisterType<VibratorBtnUI>(registry);
    engine::RegisterType<Korvane::Core::BobAndSpin>(registry);
    engine::RegisterType<ClickPunchSelf>(registry);
    engine::RegisterType<MoveSelf>(registry);
    engine::RegisterType<PunchSelf>(registry);
    engine::RegisterType<RotateSelf>(registry);
    engine::RegisterType<UnClickPunchSelf>(registry);
    engine::RegisterType<ArtSceneManager>(registry);
    engine::RegisterType<CombineMesh>(registry);
    engine::RegisterType<PaletteTint>(registry);
    engine::RegisterType<ScreenShot>(registry);
}

}  // namespace crowdbus::fx
