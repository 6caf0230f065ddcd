#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace dh {

// One connection to a small SQLite file that maps an id to a text (the owners' verifiers, the
// players' progress): WAL, so reads go on beside a sync, and synchronous=FULL, since what these
// files hold was answered as stored and must survive a power cut.
struct IdTextConnection {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;  // the id as ?1, the text as its one column
    sqlite3_stmt* write = nullptr;   // the id as ?1, the text as ?2
    // Opens (making the file and `schema` if need be) and prepares both statements.
    bool Open(const std::filesystem::path& path, const char* schema, const char* selectSql,
              const char* writeSql, std::string& error);
    void Close();
    // "" for an id the file does not hold, nullopt when the file could not be read.
    std::optional<std::string> Read(std::string_view id);
    bool Write(std::string_view id, std::string_view text);
    bool Run(const char* sql);
};

}  // namespace dh
