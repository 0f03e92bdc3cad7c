/*
 * Fills a download's name and address by position from its record.
 */
#include "records/files.h"

#include "api/json.h"

ServiceFile ServiceFile::read(const Record& r) {
    return {r.s("name"), r.s("url")};
}
