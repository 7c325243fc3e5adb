#include "runtime/db/Sql.h"

#include <charconv>

namespace sufia::server {

DbTarget parse_db_target(const std::string& url, const std::string& data_dir) {
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) return {Dialect::Postgres, url};
    if (url.empty() || url == "sqlite:") return {Dialect::Sqlite, data_dir + "/sufia-server.db"};
    if (url.rfind("sqlite:", 0) == 0) return {Dialect::Sqlite, url.substr(7)};
    throw std::invalid_argument("--database must be a postgresql:// URL or sqlite:PATH");
}

std::string redact_url(const std::string& url) {
    // scheme://user:password@host... -> scheme://user:***@host...; a password= parameter too.
    std::string out = url;
    const auto scheme = out.find("://");
    if (scheme != std::string::npos) {
        const auto at = out.find('@', scheme + 3);
        const auto colon = out.find(':', scheme + 3);
        if (at != std::string::npos && colon != std::string::npos && colon < at)
            out.replace(colon + 1, at - colon - 1, "***");
    }
    for (auto p = out.find("password="); p != std::string::npos; p = out.find("password=", p + 1)) {
        auto end = out.find_first_of("& ", p);
        if (end == std::string::npos) end = out.size();
        out.replace(p + 9, end - p - 9, "***");
    }
    return out;
}

std::unique_ptr<Sql> open_sql(const DbTarget& t) {
    return t.dialect == Dialect::Postgres ? open_postgres(t.where) : open_sqlite(t.where);
}

const Value& Row::operator[](std::string_view column) const {
    for (std::size_t i = 0; names_ && i < names_->size() && i < values_.size(); ++i)
        if ((*names_)[i] == column) return values_[i];
    throw std::runtime_error("the database's answer has no column " + std::string(column));
}

std::int64_t as_int(const Value& v) {
    if (!v) throw std::runtime_error("unexpected null in the database");
    std::int64_t out = 0;
    const char* b = v->data();
    const char* e = b + v->size();
    auto [p, ec] = std::from_chars(b, e, out);
    if (ec != std::errc() || p != e) throw std::runtime_error("unexpected value in the database");
    return out;
}

}  // namespace sufia::server
