/*
 * Describes a key row's three serialised fields in a list that is built once, on the first call,
 * and then shared.
 */
#include "debug/KeyboardActionMap.h"

const engine::FieldList& KeyboardActionMap::SerializedFields() {
    static const engine::FieldList fields{CROWDBUS_FIELD(KeyboardActionMap, keyControl),
                                          CROWDBUS_FIELD(KeyboardActionMap, key),
                                          CROWDBUS_FIELD(KeyboardActionMap, specialAction)};
    return fields;
}
