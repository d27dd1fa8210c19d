/*
 * Maps an action to its name; a value outside the enum gives "None".
 */
#include "debug/SpecialAction.h"

const char* SpecialActionName(SpecialAction action) {
    switch (action) {
        case SpecialAction::None:
            return "None";
        case SpecialAction::GetMoney:
            return "GetMoney";
    }
    return "None";
}
