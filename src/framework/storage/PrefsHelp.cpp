#include "framework/storage/PrefsHelp.h"

#include "platform/core/KeyValueStore.h"

namespace {

engine::KeyValueStore& Store() {
    return engine::KeyValueStore::Device();
}

}  // namespace

void PrefsHelp::Save(std::string_view key, int data) {
    Store().SetInt(key, data);
}

void PrefsHelp::Save(std::string_view key, std::string_view data) {
    Store().SetString(key, data);
}

void PrefsHelp::Save(std::string_view key, float data) {
    Store().SetFloat(key, data);
}

int PrefsHelp::GetInt(std::string_view key, int defaultValue) {
    return Store().GetInt(key, defaultValue);
}

std::string PrefsHelp::GetString(std::string_view key, std::string_view defaultValue) {
    return Store().GetString(key, defaultValue);
}

std::int32_t PrefsHelp::GetCount(std::string_view key) {
    const std::int32_t stored = Store().GetInt(key, 0);
    return stored < 0 ? 0 : stored;
}

float PrefsHelp::GetFloat(std::string_view key, float defaultValue) {
    return Store().GetFloat(key, defaultValue);
}

bool PrefsHelp::Exist(std::string_view key) {
    return Store().HasKey(key);
}

void PrefsHelp::Save() {
    Store().Save();
}

void PrefsHelp::DeleteKey(std::string_view key) {
    Store().DeleteKey(key);
}

void PrefsHelp::DeleteAll() {
    Store().DeleteAll();
}
