#pragma once

#include "platform/core/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"

// The haptics on/off button: flips the stored setting and shows its picture.
class VibratorBtnUI final : public engine::Component {
public:
    engine::Ref<engine::ui::Sprite> vibratorOnSprite;
    engine::Ref<engine::ui::Sprite> vibratorOffSprite;

    void OnClick();
    void UpdateInfo(bool isVibratorEnable);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::ui::Button> btn;
    engine::Ref<engine::ui::Image> btnImg;
    bool _isFirstLoad = false;
    int m_BindToken = 0;
};
