#include "app/sim/Batch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "app/sim/Bot.h"
#include "app/sim/Replay.h"
#include "app/sim/Trace.h"

extern char** environ;

namespace sufia::sim {

namespace fs = std::filesystem;

namespace {

int bad_input(const std::string& what) {
    std::fprintf(stderr, "sufia: %s\n", what.c_str());
    return 2;
}

bool whole(const std::string& text, std::uint64_t& out) {
    if (text.empty() || text[0] == '+' || text[0] == '-') return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// One seed's run in its own process, its output in files of the batch's folder.
struct Child {
    std::uint64_t seed = 0;
    pid_t pid = -1;
    fs::path out, err, trace;
};

std::string seconds_text(double s) {
    std::ostringstream o;
    o.precision(17);
    o << s;
    return o.str();
}

bool spawn(const std::string& exe, const HeadlessOptions& opt, Child& c) {
    std::vector<std::string> args = {exe, "--headless", "--json", "--stage", opt.stage, "--seed",
                                     std::to_string(c.seed), "--seconds", seconds_text(opt.seconds), "--bot", opt.bot};
    if (opt.until_fever) args.push_back("--until-fever");
    if (!opt.config.empty()) args.insert(args.end(), {"--config", opt.config});
    if (!opt.data_dir.empty()) args.insert(args.end(), {"--data-dir", opt.data_dir});
    if (!c.trace.empty()) args.insert(args.end(), {"--trace", c.trace.string()});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, c.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, c.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int rc = posix_spawn(&c.pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0;
}

// A folder of its own under the system's temporary folder, removed when the batch ends.
struct ScratchDir {
    fs::path path;
    ScratchDir() {
        std::string tmpl = (fs::temp_directory_path() / "sufia-batch-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

}  // namespace

std::optional<std::pair<std::uint64_t, std::uint64_t>> parse_seed_range(const std::string& text) {
    std::uint64_t a = 0, b = 0;
    const auto dash = text.find('-');
    if (dash == std::string::npos) {
        if (!whole(text, a)) return std::nullopt;
        b = a;
    } else if (!whole(text.substr(0, dash), a) || !whole(text.substr(dash + 1), b)) {
        return std::nullopt;
    }
    if (b < a || b - a >= kMaxBatchRuns) return std::nullopt;
    return std::pair{a, b};
}

nlohmann::ordered_json percentiles(const std::vector<nlohmann::ordered_json>& runs) {
    std::vector<std::string> keys;
    if (!runs.empty())
        for (const auto& [k, v] : runs.front().items())
            if (v.is_number() && k != "seed") keys.push_back(k);
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    const std::pair<const char*, double> ranks[] = {{"p10", 0.1}, {"median", 0.5}, {"p90", 0.9}};
    for (const auto& [name, q] : ranks) out[name] = nlohmann::ordered_json::object();
    for (const std::string& k : keys) {
        std::vector<double> xs;
        for (const auto& r : runs)
            if (r.contains(k) && r[k].is_number()) xs.push_back(r[k].get<double>());
        if (xs.empty()) continue;
        std::sort(xs.begin(), xs.end());
        for (const auto& [name, q] : ranks) {
            const double pos = q * static_cast<double>(xs.size() - 1);
            const auto lo = static_cast<std::size_t>(pos);
            const std::size_t hi = std::min(lo + 1, xs.size() - 1);
            out[name][k] = xs[lo] + (xs[hi] - xs[lo]) * (pos - static_cast<double>(lo));
        }
    }
    return out;
}

int run_batch(const HeadlessOptions& opt) {
    const auto range = parse_seed_range(opt.seeds);
    if (!range) return bad_input("--seeds takes A-B (A <= B, at most 100000 seeds) or one seed");
    if (opt.seed_given || !opt.replay.empty() || !opt.record.empty())
        return bad_input("--seeds goes without --seed, --replay and --record");
    if (opt.stage != "medal" && opt.stage != "time") return bad_input("--stage must be medal or time");
    if (!(opt.seconds > 0) || opt.seconds > kMaxSeconds)
        return bad_input("--seconds must be more than 0 and at most 86400");
    if (!make_bot(opt.bot, 1)) return bad_input("no bot named \"" + opt.bot + "\" (--bot list names them)");
    if (opt.jobs < 0 || opt.jobs > 256) return bad_input("--jobs must be from 1 to 256");
    std::ofstream trace;
    if (!opt.trace.empty()) {
        trace.open(opt.trace, std::ios::binary | std::ios::trunc);
        if (!trace) return bad_input("cannot write the trace file " + opt.trace);
        Trace::header(trace);
    }
    std::error_code ec;
    const std::string exe = fs::read_symlink("/proc/self/exe", ec).string();
    if (ec) return bad_input("cannot find this program to run the seeds");
    ScratchDir scratch;
    if (scratch.path.empty()) return bad_input("cannot make a temporary folder for the runs");

    const int jobs = opt.jobs > 0 ? opt.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const std::uint64_t count = range->second - range->first + 1;
    std::vector<Child> children(count);
    std::vector<std::optional<nlohmann::ordered_json>> results(count);
    std::vector<bool> done(count, false);
    std::map<pid_t, std::size_t> running;
    std::size_t next = 0, printed = 0;
    int failures = 0;
    std::vector<nlohmann::ordered_json> runs;

    auto finish = [&](std::size_t i, bool ok) {
        Child& c = children[i];
        const std::string out = slurp(c.out);
        if (ok) {
            try {
                results[i] = nlohmann::ordered_json::parse(out);
            } catch (const nlohmann::json::exception&) {
                ok = false;
            }
        }
        if (!ok) {
            ++failures;
            std::string err = slurp(c.err);
            while (!err.empty() && (err.back() == '\n' || err.back() == '\r')) err.pop_back();
            std::fprintf(stderr, "sufia: seed %llu failed: %s\n", static_cast<unsigned long long>(c.seed),
                         err.empty() ? "no result" : err.c_str());
        }
        done[i] = true;
        // Print and gather in seed order, whatever order the runs end in.
        for (; printed < count && done[printed]; ++printed) {
            if (!results[printed]) continue;
            if (!opt.json) std::printf("%s\n", results[printed]->dump().c_str());
            if (trace.is_open() && !children[printed].trace.empty()) {
                std::ifstream part(children[printed].trace, std::ios::binary);
                std::string line;
                std::getline(part, line);  // each run's own header
                while (std::getline(part, line)) trace << line << '\n';
            }
            runs.push_back(std::move(*results[printed]));
            results[printed].reset();
        }
        std::fflush(stdout);
    };

    while (printed < count) {
        while (next < count && static_cast<int>(running.size()) < jobs) {
            Child& c = children[next];
            c.seed = range->first + next;
            const std::string stem = "seed-" + std::to_string(c.seed);
            c.out = scratch.path / (stem + ".json");
            c.err = scratch.path / (stem + ".err");
            if (trace.is_open()) c.trace = scratch.path / (stem + ".csv");
            if (spawn(exe, opt, c)) running[c.pid] = next;
            else finish(next, false);
            ++next;
        }
        if (running.empty()) continue;
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) break;
        const auto it = running.find(pid);
        if (it == running.end()) continue;
        const std::size_t i = it->second;
        running.erase(it);
        finish(i, WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    if (trace.is_open()) {
        trace.close();
        if (!trace) return bad_input("could not write the trace file " + opt.trace);
    }
    if (opt.json) {
        nlohmann::ordered_json j;
        j["stage"] = opt.stage;
        j["bot"] = opt.bot;
        j["seconds"] = opt.seconds;
        j["seeds"] = std::to_string(range->first) + "-" + std::to_string(range->second);
        j["runs_done"] = runs.size();
        j["runs_failed"] = failures;
        const auto p = percentiles(runs);
        for (const auto& [k, v] : p.items()) j[k] = v;
        j["runs"] = runs;
        std::printf("%s\n", j.dump().c_str());
    }
    return failures ? 1 : 0;
}

}  // namespace sufia::sim
