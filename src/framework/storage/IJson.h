#pragma once

#include <string>

#include "framework/storage/JsonData.h"

// An object stored as a JSON file by JsonHelp.
class IJson {
public:
    virtual ~IJson() = default;

    // Full path of the file, used as it is (no folder is added). Build it with StoragePath when
    // any part of it comes from outside.
    virtual std::string Path() const = 0;

    // The object that is written and read back; an empty view when there is none.
    virtual JsonData Data() = 0;

    // How the object names itself in the save line of the log.
    virtual std::string ToString() const = 0;

protected:
    IJson() = default;
    IJson(const IJson&) = default;
    IJson& operator=(const IJson&) = default;
};
