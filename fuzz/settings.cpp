// The settings file: any text gives settings or one error line with the defaults, and no
// unsafe outside address is ever taken.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/Expect.h"
#include "runtime/config/Config.h"
#include "runtime/services/UrlRule.h"

using namespace sufia;

// Parses the text as a settings file, then checks the messages and the service settings that come
// back. A filled error string marks the file as rejected, and then the five service fields
// compared here must equal the defaults.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Config cfg = parse_config(text, "fuzz.toml");
    // This runs when there is no error too, so one_printable_line has to accept an empty string.
    fuzz::expect(fuzz::one_printable_line(cfg.error), "an error is one printable line");
    for (const auto& w : cfg.warnings) fuzz::expect(fuzz::one_printable_line(w), "a warning is one printable line");
    const ServiceSettings& s = cfg.services;
    if (!cfg.error.empty()) {
        const ServiceSettings d = default_service_settings();
        fuzz::expect(s.ad_application_id == d.ad_application_id && s.leaderboard_id == d.leaderboard_id &&
                         s.home_page_url == d.home_page_url && s.ios_store_url == d.ios_store_url &&
                         s.android_store_url == d.android_store_url,
                     "a rejected file leaves the defaults");
    }
    // After a rejected file these are the defaults, so they too must be empty or allowed.
    for (const std::string* url : {&s.home_page_url, &s.ios_store_url, &s.android_store_url})
        fuzz::expect(url->empty() || url_allowed(*url), "only an allowed address is taken");
    return 0;
}
