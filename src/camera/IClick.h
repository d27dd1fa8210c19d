#pragma once

// Something on the ground the player can tap; nearby clickables are tapped together.
class IClick {
public:
    virtual ~IClick() = default;
    virtual void OnClick() = 0;

protected:
    IClick() = default;
    IClick(const IClick&) = default;
    IClick& operator=(const IClick&) = default;
};
