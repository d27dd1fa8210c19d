#include "fx/VibratorBtnUI.h"

#include "fx/VibratorManager.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"

void VibratorBtnUI::Awake() {
    btn = gameObject().GetComponent<engine::ui::Button>();
    btnImg = gameObject().GetComponent<engine::ui::Image>();
    if (VibratorManager::IsiPadOriPod()) {
        gameObject().SetActive(false);
        return;
    }
    engine::Ref<VibratorBtnUI> self(this);
    if (engine::ui::Button* button = btn.Get())
        button->onClick.Add([self] {
            if (VibratorBtnUI* ui = self.Get()) ui->OnClick();
        });
    _isFirstLoad = true;
}

void VibratorBtnUI::Start() {
    if (!_isFirstLoad) return;
    _isFirstLoad = false;
    engine::Ref<VibratorBtnUI> self(this);
    m_BindToken = VibratorManager::BindEvent([self](bool on) {
        if (VibratorBtnUI* ui = self.Get()) ui->UpdateInfo(on);
    });
}

void VibratorBtnUI::OnDestroy() {
    VibratorManager::UnbindEvent(m_BindToken);
}

void VibratorBtnUI::OnClick() {
    VibratorManager::SetVibratorEnable(!VibratorManager::VibratorEnable());
    VibratorManager::Trigger(engine::HapticTypes::Selection);
}

void VibratorBtnUI::UpdateInfo(bool isVibratorEnable) {
    engine::ui::Image* image = btnImg.Get();
    if (image == nullptr) return;
    image->SetSprite(static_cast<engine::ui::Sprite*>(nullptr));
    image->SetSprite(isVibratorEnable ? vibratorOnSprite.Get() : vibratorOffSprite.Get());
}

CROWDBUS_REGISTER_COMPONENT(VibratorBtnUI, CROWDBUS_FIELD(VibratorBtnUI, vibratorOnSprite),
                            CROWDBUS_FIELD(VibratorBtnUI, vibratorOffSprite))
