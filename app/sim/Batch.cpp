/*
 * Plays a range of seeds by starting this same program once per seed and collecting what each
 * process leaves in a scratch folder. run_batch checks the options, opens the trace file and makes
 * the folder, then hands over to BatchRuns, whose loop starts runs, reaps them and releases their
 * results in seed order. A child reports back through its exit status and its files: JSON on
 * stdout, messages on stderr, and a CSV when tracing. The loop polls for a stop signal, which
 * relies on run_headless having installed the handlers before it calls run_batch.
 */
#include "app/sim/Batch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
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
#include "runtime/config/OutputFile.h"
#include "runtime/store/StopSignal.h"

extern char** environ;

namespace sufia::sim {

namespace fs = std::filesystem;

namespace {

int bad_input(const std::string& what) {
    std::fprintf(stderr, "sufia: %s\n", what.c_str());
    return 2;
}

// Accepts decimal digits alone, from end to end: from_chars skips no spaces, "12x" leaves p short
// of the end, and a number past 64 bits sets ec.
bool whole(const std::string& text, std::uint64_t& out) {
    if (text.empty() || text[0] == '+' || text[0] == '-') return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

// A file that cannot be opened reads as an empty string. finish relies on this: empty output fails
// to parse as JSON, and an empty error file becomes "no result".
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// One seed's run in its own process, its output in files of the batch's folder.
struct Child {
    // The pid means something only after spawn has succeeded, and trace stays empty when the batch
    // writes no trace.
    std::uint64_t seed = 0;
    pid_t pid = -1;
    fs::path out, err, trace;
};

// Seventeen significant digits bring a double back exactly when it is parsed, so the child plays
// the same length the batch was given. 0.1 becomes 0.10000000000000001.
std::string seconds_text(double s) {
    std::ostringstream o;
    o.precision(17);
    o << s;
    return o.str();
}

// Starts the child for c.seed with its stdout and stderr sent to c.out and c.err, and fills in
// c.pid. The paths must be set beforehand. False means that no process was started, so there is
// nothing to wait for.
bool spawn(const std::string& exe, const HeadlessOptions& opt, Child& c) {
    std::vector<std::string> args = {exe,
                                     "--headless",
                                     "--json",
                                     "--stage",
                                     opt.stage,
                                     "--seed",
                                     std::to_string(c.seed),
                                     "--seconds",
                                     seconds_text(opt.seconds),
                                     "--bot",
                                     opt.bot};
    if (opt.until_fever) args.push_back("--until-fever");
    if (!opt.config.empty()) args.insert(args.end(), {"--config", opt.config});
    if (!opt.data_dir.empty()) args.insert(args.end(), {"--data-dir", opt.data_dir});
    if (!c.trace.empty()) args.insert(args.end(), {"--trace", c.trace.string()});
    // argv points into the strings of args, so it is built only once args is complete: a later
    // insert could move the strings and leave the pointers dangling.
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
        // mkdtemp replaces the X's in tmpl in place, so tmpl holds the real name afterwards. On
        // failure path stays empty, which run_batch tests.
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~ScratchDir() { remove(); }
    // Clearing the path makes a second call do nothing, so run_batch can remove the folder early
    // and the destructor can still run.
    void remove() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
        path.clear();
    }
};

}  // namespace

std::optional<std::pair<std::uint64_t, std::uint64_t>> parse_seed_range(const std::string& text) {
    std::uint64_t a = 0, b = 0;
    // Splits at the first dash, and both sides must be whole numbers. "-5" fails on its empty left
    // side, and "1-2-3" fails because "2-3" is not a number.
    const auto dash = text.find('-');
    if (dash == std::string::npos) {
        if (!whole(text, a)) return std::nullopt;
        b = a;
    } else if (!whole(text.substr(0, dash), a) || !whole(text.substr(dash + 1), b)) {
        return std::nullopt;
    }
    // Testing b < a first keeps the unsigned subtraction from wrapping. The difference is one less
    // than the number of seeds: 1-100000 gives 99999 and passes, 0-100000 gives 100000 and is
    // refused.
    if (b < a || b - a >= kMaxBatchRuns) return std::nullopt;
    return std::pair{a, b};
}

// The figures are those that are numbers in the first run; the seed is left out as it is a label.
// With no runs, the three ranks are still present as empty objects.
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
            // The rank is a fractional index into the sorted values. For 10, 20, 30, 40 the p90
            // position is 0.9 * 3 = 2.7, so lo is 2, hi is 3 and the result is 30 + 10 * 0.7 = 37.
            // With a single value, hi is clamped to 0 and that value is every percentile.
            const double pos = q * static_cast<double>(xs.size() - 1);
            const auto lo = static_cast<std::size_t>(pos);
            const std::size_t hi = std::min(lo + 1, xs.size() - 1);
            out[name][k] = xs[lo] + (xs[hi] - xs[lo]) * (pos - static_cast<double>(lo));
        }
    }
    return out;
}

namespace {

// What is wrong with a batch's options, or nothing.
std::optional<std::string> batch_options_error(const HeadlessOptions& opt) {
    if (!parse_seed_range(opt.seeds)) return "--seeds takes A-B (A <= B, at most 100000 seeds) or one seed";
    if (opt.seed_given || !opt.replay.empty() || !opt.record.empty())
        return "--seeds goes without --seed, --replay and --record";
    if (opt.stage != "medal" && opt.stage != "time") return "--stage must be medal or time";
    // Written as a negated comparison so that NaN is refused too.
    if (!(opt.seconds > 0) || opt.seconds > kMaxSeconds) return "--seconds must be more than 0 and at most 86400";
    // The bot made here is thrown away; only whether the name is known matters, so the seed is
    // arbitrary.
    if (!make_bot(opt.bot, 1)) return "no bot named \"" + opt.bot + "\" (--bot list names them)";
    if (opt.jobs < 0 || opt.jobs > 256) return "--jobs must be from 1 to 256";
    // Said once here, not once a seed by every run.
    if (!opt.data_dir.empty())
        if (auto err = data_folder_error(opt.data_dir)) return err;
    return std::nullopt;
}

// The runs of a batch: started up to `jobs` at a time, gathered and printed in seed order
// whatever order they end in.
class BatchRuns {
public:
    BatchRuns(const HeadlessOptions& opt, std::pair<std::uint64_t, std::uint64_t> range, std::string exe,
              const fs::path& scratch, std::ostream* trace)
        : opt_(opt), first_(range.first), count_(range.second - range.first + 1), exe_(std::move(exe)),
          scratch_(scratch), trace_(trace), children_(count_), results_(count_), done_(count_, false) {}

    // Plays the runs; false when a stop signal ended the batch first (the runs still going
    // were ended and waited for).
    bool run(int jobs) {
        // Counts runs released in order, not runs ended, so the loop lasts until the last seed has
        // been gathered or reported as failed.
        while (printed_ < count_) {
            if (stop_requested()) {
                end_running();
                return false;
            }
            while (next_ < count_ && static_cast<int>(running_.size()) < jobs) start_next();
            // Reached when every start just tried has failed. finish has already counted those
            // runs, so the loop condition is tested again instead of waiting for children that do
            // not exist.
            if (running_.empty()) continue;
            int status = 0;
            // Not a blocking wait: a stop signal is seen within a moment, whatever the runs do.
            const pid_t pid = waitpid(-1, &status, WNOHANG);
            // Sleeps only when no child has ended, so several that end together are reaped without
            // a pause between them.
            if (pid == 0 || (pid < 0 && errno == EINTR)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            if (pid < 0) break;
            const auto it = running_.find(pid);
            if (it == running_.end()) continue;
            const std::size_t i = it->second;
            running_.erase(it);
            // A child ended by a signal counts as failed, just like one with a nonzero exit code.
            finish(i, WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        return true;
    }

    std::size_t ended() const { return ended_; }  // runs ended by a stop
    const std::vector<nlohmann::ordered_json>& runs() const { return runs_; }
    int failures() const { return failures_; }

private:
    // Each run still going gets SIGTERM (it gives its files up and ends within a frame), then,
    // past two seconds, SIGKILL; every one is waited for, so none outlives the batch.
    void end_running() {
        for (const auto& [pid, i] : running_) ::kill(pid, SIGTERM);
        const auto hard = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        bool killed = false;
        while (!running_.empty()) {
            if (!killed && std::chrono::steady_clock::now() > hard) {
                for (const auto& [pid, i] : running_) ::kill(pid, SIGKILL);
                killed = true;
            }
            const pid_t pid = waitpid(-1, nullptr, WNOHANG);
            // erase returns 1 for a pid of this batch and 0 for any other child, so ended_ counts
            // only the batch's own runs.
            if (pid > 0) ended_ += running_.erase(pid);
            else if (pid == 0 || errno == EINTR) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            else break;
        }
    }

    void start_next() {
        Child& c = children_[next_];
        // next_ is both the slot in the vectors and the offset from the first seed: with first_
        // 40, slot 2 is seed 42.
        c.seed = first_ + next_;
        const std::string stem = "seed-" + std::to_string(c.seed);
        c.out = scratch_ / (stem + ".json");
        c.err = scratch_ / (stem + ".err");
        if (trace_) c.trace = scratch_ / (stem + ".csv");
        // A failed start goes through finish as well. Otherwise its slot would never be marked
        // done, and every later seed would stay held back.
        if (spawn(exe_, opt_, c)) running_[c.pid] = next_;
        else finish(next_, false);
        ++next_;
    }

    // Settles slot i, whether its run worked or not. An exit code of 0 is not enough: output that
    // does not parse as JSON also makes the run a failure. Failures are reported as they happen,
    // so those messages may be out of seed order.
    void finish(std::size_t i, bool ok) {
        Child& c = children_[i];
        if (ok) {
            try {
                results_[i] = nlohmann::ordered_json::parse(slurp(c.out));
            } catch (const nlohmann::json::exception&) {
                ok = false;
            }
        }
        if (!ok) {
            ++failures_;
            std::string err = slurp(c.err);
            while (!err.empty() && (err.back() == '\n' || err.back() == '\r')) err.pop_back();
            std::fprintf(stderr, "sufia: seed %llu failed: %s\n", static_cast<unsigned long long>(c.seed),
                         err.empty() ? "no result" : err.c_str());
        }
        done_[i] = true;
        // Releases the unbroken stretch of settled slots. If seeds 1, 2, 3 end in the order 3, 1,
        // 2, then 3 waits, 1 is gathered alone, and the end of 2 releases both 2 and 3.
        for (; printed_ < count_ && done_[printed_]; ++printed_) gather(printed_);
        std::fflush(stdout);
    }

    // A finished run in seed order: printed, its trace appended, its figures kept.
    void gather(std::size_t i) {
        // A failed run has no result and so adds neither a line nor trace rows.
        if (!results_[i]) return;
        // With --json stdout is kept for the single object that print_batch_json writes at the
        // end.
        if (!opt_.json) std::printf("%s\n", results_[i]->dump().c_str());
        if (trace_ && !children_[i].trace.empty()) {
            std::ifstream part(children_[i].trace, std::ios::binary);
            std::string line;
            std::getline(part, line);  // each run's own header
            while (std::getline(part, line)) *trace_ << line << '\n';
        }
        runs_.push_back(std::move(*results_[i]));
        // Moving the value out leaves the optional engaged, so it is reset to drop the leftover.
        results_[i].reset();
    }

    const HeadlessOptions& opt_;
    // Members are initialised in declaration order, so count_ has to stay above the vectors that
    // the constructor sizes with it.
    std::uint64_t first_, count_;
    std::string exe_;
    fs::path scratch_;
    std::ostream* trace_;  // none without --trace
    // children_, results_ and done_ share one index, the seed minus first_. running_ maps a live
    // pid back to that index.
    std::vector<Child> children_;
    std::vector<std::optional<nlohmann::ordered_json>> results_;
    std::vector<bool> done_;
    std::map<pid_t, std::size_t> running_;
    std::size_t next_ = 0, printed_ = 0, ended_ = 0;
    int failures_ = 0;
    std::vector<nlohmann::ordered_json> runs_;
};

void print_batch_json(const HeadlessOptions& opt, std::pair<std::uint64_t, std::uint64_t> range, const BatchRuns& batch) {
    nlohmann::ordered_json j;
    j["stage"] = opt.stage;
    j["bot"] = opt.bot;
    j["seconds"] = opt.seconds;
    j["seeds"] = std::to_string(range.first) + "-" + std::to_string(range.second);
    j["runs_done"] = batch.runs().size();
    j["runs_failed"] = batch.failures();
    // Kept in a named variable because items() refers to the object it walks, and a temporary
    // could be gone before the loop ends.
    const auto p = percentiles(batch.runs());
    for (const auto& [k, v] : p.items()) j[k] = v;
    j["runs"] = batch.runs();
    std::printf("%s\n", j.dump().c_str());
}

}  // namespace

int run_batch(const HeadlessOptions& opt) {
    if (auto err = batch_options_error(opt)) return bad_input(*err);
    // Has a value here, since batch_options_error has already parsed the same text.
    const auto range = *parse_seed_range(opt.seeds);
    // Only a regular file or a new one, opened without waiting (see OutputFile.h).
    OutputFile trace_out;
    OutputFileBuf trace_buf(trace_out);
    std::ostream trace(&trace_buf);
    if (!opt.trace.empty()) {
        if (std::string why = trace_out.open(opt.trace); !why.empty())
            return bad_input("cannot write the trace file " + opt.trace + " (" + why + ")");
        // The one header of the merged trace; gather drops the first line of each run's own file.
        Trace::header(trace);
    }
    std::error_code ec;
    // The link names the running executable itself, so the children run the same program whatever
    // path or name it was started by.
    const std::string exe = fs::read_symlink("/proc/self/exe", ec).string();
    if (ec) return bad_input("cannot find this program to run the seeds");
    ScratchDir scratch;
    if (scratch.path.empty()) return bad_input("cannot make a temporary folder for the runs");

    // Zero jobs means one per hardware thread. hardware_concurrency may return 0 when it cannot
    // tell, and the floor of 1 keeps the batch from never starting a run.
    const int jobs = opt.jobs > 0 ? opt.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    BatchRuns batch(opt, range, exe, scratch.path, trace_out.is_open() ? &trace : nullptr);
    if (!batch.run(jobs)) {
        // Stopped: the runs are ended, their folder goes, the trace is not written.
        trace_out.discard();
        // Removed by hand because the signal raised below may end the process without running
        // destructors.
        scratch.remove();
        std::fprintf(stderr, "sufia: stopped after %zu of %zu runs; %zu still going were ended and no file was written\n",
                     batch.runs().size(), static_cast<std::size_t>(range.second - range.first + 1), batch.ended());
        std::fflush(stdout);
        std::fflush(stderr);
        std::raise(stop_signal());
        // Reached only if the raised signal does not end the process; it gives the shell's usual
        // code, such as 143 for SIGTERM (15).
        return 128 + stop_signal();
    }
    if (trace_out.is_open()) {
        // Pushes buffered rows through before finish, whose answer decides whether the trace
        // counts as written. A failure returns 2 before the --json object is printed.
        trace.flush();
        if (std::string why = trace_out.finish(); !why.empty())
            return bad_input("could not write the trace file " + opt.trace + " (" + why + ")");
    }
    if (opt.json) print_batch_json(opt, range, batch);
    return batch.failures() ? 1 : 0;
}

}  // namespace sufia::sim
