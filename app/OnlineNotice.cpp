#include "app/OnlineNotice.h"

#include "runtime/services/OnlineGameServices.h"

namespace sufia {

std::vector<UiEntry> OnlineNotice::entries() {
    if (!online_) return {};
    const std::string& scene = engine_.scene_name();
    if (scene == "MedalGame" || scene == "TimeGame") return {};
    // The line counts the outbox's rows: read twice a second, not every frame.
    if (frames_++ % 30 == 0) words_.text = online_->scores().status();
    if (words_.text.empty()) return {};
    return {{{}, &strip_, nullptr, {}}, {{}, nullptr, &words_, {}}};
}

}  // namespace sufia
