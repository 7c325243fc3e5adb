#include "field/FieldSnapshot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <optional>
#include <string_view>

#include "field/ItemID.h"

namespace sufia {

namespace {

void put(std::string& out, float v) {
    // A long case such as -1.17549435e-38 takes 16 characters with its leading space, so the text
    // fits and n is the count really written.
    char buf[32];
    // Nine significant digits read back to the same float.
    const int n = std::snprintf(buf, sizeof buf, " %.9g", static_cast<double>(v));
    out.append(buf, static_cast<std::size_t>(n));
}

// The views point into the caller's text and hold only while that text lives unchanged.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t b = i;
        while (i < line.size() && line[i] != ' ') ++i;
        // After trailing spaces i equals b, and no empty word is added.
        if (i > b) out.push_back(line.substr(b, i - b));
    }
    return out;
}

template <class T>
bool number(std::string_view w, T& out) {
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    // The whole word must be used up: 7x stops at the x and is refused.
    return ec == std::errc() && p == w.data() + w.size();
}

// Floats through strtof: not every standard library has from_chars for floating point yet.
bool number(std::string_view w, float& out) {
    // strtof needs a terminated string, which a view does not promise, so the word is copied; one
    // of 64 characters or more is refused.
    char text[64];
    if (w.empty() || w.size() >= sizeof text) return false;
    w.copy(text, w.size());
    text[w.size()] = '\0';
    char* end = nullptr;
    out = std::strtof(text, &end);  // an overflow reads as infinity, which callers refuse
    return end == text + w.size();
}

// Reads seven words from index at without a bounds check; decode_field has counted them before it
// calls.
bool pose(const std::vector<std::string_view>& w, std::size_t at, FieldPiece& piece) {
    float v[7];
    for (int k = 0; k < 7; ++k)
        if (!number(w[at + static_cast<std::size_t>(k)], v[k]) || !std::isfinite(v[k])) return false;
    piece.position = {v[0], v[1], v[2]};
    piece.rotation = {v[3], v[4], v[5], v[6]};
    // A rotation needs unit length. The squared length may miss 1 by less than 0.001, which leaves
    // room for rounding.
    const float norm = v[3] * v[3] + v[4] * v[4] + v[5] * v[5] + v[6] * v[6];
    return std::abs(norm - 1.f) < 1e-3f;
}

// Inside the cabinet and clear of its walls.
bool inside(const Vec3& p, const FieldLimits& l) {
    const float c = l.wall_clearance;
    return p.x >= l.min.x + c && p.x <= l.max.x - c && p.y >= l.min.y && p.y <= l.max.y && p.z >= l.min.z + c &&
           p.z <= l.max.z - c;
}

bool in_solid(const Vec3& p, const FieldLimits& l) {
    for (const FieldSolid& s : l.solids)
        if (p.x > s.min.x && p.x < s.max.x && p.y > s.min.y && p.y < s.max.y && p.z > s.min.z && p.z < s.max.z)
            return true;
    return false;
}

float distance_sq(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

std::string line_of(std::size_t i) { return "line " + std::to_string(i + 1); }

// The first column of the floor (a coin-wide square) over which more than column_most pieces
// stand, as the index of its highest coin (its highest piece when it holds no coin).
std::optional<FieldFault> too_tall(const std::vector<FieldPiece>& pieces, const FieldLimits& l) {
    const float d = l.coin_diameter > 0 ? l.coin_diameter : 1.f;
    std::map<std::pair<long, long>, std::vector<std::size_t>> columns;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Vec3& p = pieces[i].position;
        columns[{std::lround(std::floor(p.x / d)), std::lround(std::floor(p.z / d))}].push_back(i);
    }
    for (const auto& [at, in] : columns) {
        if (static_cast<int>(in.size()) <= l.column_most) continue;
        std::size_t top = in.front();
        bool coin = pieces[top].prize == 0;
        for (std::size_t i : in) {
            const bool c = pieces[i].prize == 0;
            if ((c && !coin) || (c == coin && pieces[i].position.y > pieces[top].position.y)) {
                top = i;
                coin = c;
            }
        }
        return FieldFault{top, line_of(top) + " tops a stack of " + std::to_string(in.size()) +
                                   " pieces, taller than the cabinet holds (at most " + std::to_string(l.column_most) +
                                   ")"};
    }
    return std::nullopt;
}

// The first two pieces inside each other (see FieldLimits), as the later of the two (a coin
// rather than a prize piece). Pieces are swept in order along x, so each is compared with its
// neighbours within a coin's width only.
std::optional<FieldFault> crowded(const std::vector<FieldPiece>& pieces, const FieldLimits& l) {
    const float near = l.coin_diameter, near_sq = near * near;
    const float close = 0.25f * l.coin_height, close_sq = close * close;
    constexpr float kPi = 3.14159265f;
    const float room = 4.f / 3.f * kPi * std::pow(1.5f * l.coin_diameter, 3.f);
    const float coin = kPi * 0.25f * l.coin_diameter * l.coin_diameter * l.coin_height;
    const auto most = static_cast<std::size_t>(room / coin);
    std::vector<std::size_t> order(pieces.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return pieces[a].position.x < pieces[b].position.x; });
    std::vector<std::size_t> neighbours(pieces.size(), 0);
    auto either = [&](std::size_t a, std::size_t b) {
        const std::size_t lo = std::min(a, b), hi = std::max(a, b);
        return pieces[hi].prize == 0 || pieces[lo].prize != 0 ? hi : lo;
    };
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Vec3& a = pieces[order[i]].position;
        for (std::size_t j = i + 1; j < order.size() && pieces[order[j]].position.x - a.x < near; ++j) {
            const float d = distance_sq(a, pieces[order[j]].position);
            if (d < close_sq)
                return FieldFault{either(order[i], order[j]),
                                  "pieces " + std::to_string(std::min(order[i], order[j]) + 1) + " and " +
                                      std::to_string(std::max(order[i], order[j]) + 1) + " lie inside each other"};
            if (d < near_sq && (++neighbours[order[i]] > most || ++neighbours[order[j]] > most)) {
                const std::size_t k = neighbours[order[i]] > most ? order[i] : order[j];
                return FieldFault{k, "more pieces are heaped round piece " + std::to_string(k + 1) + " than fit there"};
            }
        }
    }
    return std::nullopt;
}

}  // namespace

bool in_cabinet(const Vec3& p, const FieldLimits& l) {
    return p.x >= l.min.x && p.x <= l.max.x && p.y >= l.min.y && p.y <= l.max.y && p.z >= l.min.z && p.z <= l.max.z;
}

std::optional<FieldFault> field_fault(const std::vector<FieldPiece>& pieces, const FieldLimits& limits) {
    if (pieces.size() > kMaxFieldPieces)
        return FieldFault{kMaxFieldPieces, "it holds more than " + std::to_string(kMaxFieldPieces) + " pieces"};
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!inside(pieces[i].position, limits)) return FieldFault{i, line_of(i) + " is a piece outside the cabinet"};
        if (in_solid(pieces[i].position, limits))
            return FieldFault{i, line_of(i) + " is a piece inside the cabinet's walls or pusher"};
    }
    if (auto f = too_tall(pieces, limits)) return f;
    return crowded(pieces, limits);
}

FieldCapture fit_field(std::vector<FieldPiece> pieces, const FieldLimits& limits) {
    FieldCapture out;
    // What has left the cabinet, or is going over a wall, is gone: it is not kept, nor owed.
    std::erase_if(pieces, [&](const FieldPiece& p) { return !inside(p.position, limits); });
    // Beyond the most a field may hold: the last captured go back to the payout.
    while (pieces.size() > kMaxFieldPieces) {
        if (pieces.back().prize == 0) ++out.coins_owed;
        pieces.pop_back();
    }
    // Play seldom breaks the rest of the rule (a stack the fever's spurt heaps up, two coins
    // pressed into each other): the piece that shows it is left out until none does.
    while (const auto fault = field_fault(pieces, limits)) {
        if (fault->piece >= pieces.size()) break;  // cannot happen: every fault names a piece
        if (pieces[fault->piece].prize == 0) ++out.coins_owed;
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(fault->piece));
    }
    out.pieces = std::move(pieces);
    return out;
}

FieldCapture capture_fit_field(const FieldLimits& limits) { return fit_field(capture_field(), limits); }

StoredField encode_field(const std::vector<FieldPiece>& pieces) {
    StoredField f{kFieldFormat, {}};
    // This is only a first guess at 96 bytes a line; the string grows if more is needed.
    f.body.reserve(pieces.size() * 96);
    for (const FieldPiece& p : pieces) {
        if (p.prize == 0) {
            // No space is added here, because put starts each number with one.
            f.body += 'c';
        } else {
            f.body += "p ";
            f.body += std::to_string(p.prize);
        }
        for (float v : {p.position.x, p.position.y, p.position.z, p.rotation.w, p.rotation.x, p.rotation.y, p.rotation.z})
            put(f.body, v);
        f.body += '\n';
    }
    return f;
}

std::optional<std::vector<FieldPiece>> decode_field(const StoredField& record, std::string& why,
                                                    const FieldLimits& limits) {
    if (record.version != kFieldFormat) {
        why = "its format " + std::to_string(record.version) + " is not " + std::to_string(kFieldFormat);
        return std::nullopt;
    }
    std::vector<FieldPiece> out;
    std::string_view rest = record.body;
    std::size_t line_no = 0;
    while (!rest.empty()) {
        const std::size_t nl = rest.find('\n');
        if (nl == std::string_view::npos) {
            why = "it ends in the middle of a line";
            return std::nullopt;
        }
        const std::string_view line = rest.substr(0, nl);
        rest.remove_prefix(nl + 1);
        ++line_no;
        const auto w = words(line);
        FieldPiece piece;
        bool ok = false;
        if (w.size() == 8 && w[0] == "c") {
            ok = pose(w, 1, piece);
        } else if (w.size() == 9 && w[0] == "p") {
            ok = number(w[1], piece.prize) && piece.prize >= 1 && piece.prize <= 10 && pose(w, 2, piece);
        }
        if (!ok) {
            why = "line " + std::to_string(line_no) + " is not a coin or prize piece";
            return std::nullopt;
        }
        if (out.size() == kMaxFieldPieces) {
            why = "it holds more than " + std::to_string(kMaxFieldPieces) + " pieces";
            return std::nullopt;
        }
        out.push_back(piece);
    }
    // (Pieces are lines, one each, so a piece's index is its line.)
    if (const auto fault = field_fault(out, limits)) {
        why = fault->why;
        return std::nullopt;
    }
    return out;
}

// Coins come first, then the two prize tags. A tagged object without a RigidBody is passed over,
// and a prize piece also needs an ItemID.
std::vector<FieldPiece> capture_field() {
    std::vector<FieldPiece> out;
    for (Object o : find_all_with_tag("COIN"))
        if (o.get<RigidBody>()) out.push_back({0, o.position(), o.rotation()});
    for (const char* tag : {"Takara", "Zonbi"})
        for (Object o : find_all_with_tag(tag))
            if (auto* id = o.get<ItemID>(); id && o.get<RigidBody>())
                out.push_back({id->TiemIDs, o.position(), o.rotation()});
    return out;
}

void lay_field(const std::vector<FieldPiece>& pieces, Object coin, const std::vector<Object>& prizes) {
    for (const FieldPiece& p : pieces) {
        Object templ;
        if (p.prize == 0) {
            templ = coin;
        } else {
            // The template at the piece's own index when it carries that id (two share id 1).
            const auto k = static_cast<std::size_t>(p.prize);
            if (k < prizes.size() && prizes[k].get<ItemID>() && prizes[k].get<ItemID>()->TiemIDs == p.prize)
                templ = prizes[k];
            // Otherwise the lowest index with a matching id serves: if prizes[4] is labelled 7, a
            // piece with prize 4 takes the first template labelled 4. The loop ends once templ is
            // set.
            for (std::size_t i = 0; !templ && i < prizes.size(); ++i)
                if (auto* id = prizes[i].get<ItemID>(); id && id->TiemIDs == p.prize) templ = prizes[i];
        }
        if (templ) spawn(templ, p.position, p.rotation);
    }
}

}  // namespace sufia
