#pragma once
// Deterministic damage to definition texts for the robustness tests of the text readers, and
// a watchdog that ends the test run with the offending input instead of letting a reader that
// no longer advances hang the build.
//
// TTextMutator draws from a fixed-seed generator and uses its raw output only (no standard
// distributions, whose results differ between libraries), so a failing case is the same on
// every machine: the seed and the round number name it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

class TTextMutator {
public:
    explicit TTextMutator(std::uint32_t seed) : Rng_(seed) {}

    // A number below n (0 when n is 0).
    std::size_t Below(std::size_t n) { return n ? static_cast<std::size_t>(Rng_()) % n : 0; }

    // One damaged copy of the text: one to three mutations of the kinds below.
    std::string Mutate(const std::string& text)
    {
        std::string s = text;
        const std::size_t rounds = 1 + Below(3);
        for (std::size_t i = 0; i < rounds; ++i)
            s = MutateOnce(s);
        return s;
    }

    std::string MutateOnce(const std::string& s)
    {
        switch (Below(10)) {
        case 0: return EditTokens(s, TEdit::Delete);
        case 1: return EditTokens(s, TEdit::Duplicate);
        case 2: return EditTokens(s, TEdit::Swap);
        case 3: return EditLines(s, static_cast<TEdit>(Below(3)));
        case 4: return s.substr(0, Below(s.size() + 1));
        case 5:
        case 6: return InsertAt(s, Below(s.size() + 1), Snippet());
        case 7: return ReplaceNumber(s);
        case 8: return InsertAt(s, Below(s.size() + 1), RandomBytes());
        default: return InsertAt(s, Below(s.size() + 1), NestedDefs(1 + Below(400)));
        }
    }

    // Pieces that readers meet rarely: control and non-UTF-8 bytes, unterminated strings and
    // comments, extreme numbers, stray keywords and terminals.
    std::string Snippet()
    {
        static const std::vector<std::string> snippets = {
            std::string(1, '\0'), "\r", "\n", "\r\n", "\xff", "\xc3", "\xe2\x82", "\xef\xbb\xbf",
            "\x80\x80", "99999999999999999999999", "-2147483648", "2147483648", "-2147483649",
            "4294967296", "1e400", "-1e400", "1e-400", "0.0000000000000000000001", "1.", ".5",
            "1e", "0x1F", "9999999999.9999999999", "\"", "\"abc", "<<", ">>", "<<<PLK>", "<ENU>",
            "<PLK>", "<PLK><ENU>", "{", "}", "{01", "//", "(*", "*)", "/*", "*/", "[", "]", "[]",
            "(", ")", ";", "=", "==", ",", ":", "@", "-", "/", "<", ">=", "def", "end", "end;",
            "def x", "def def", "end end;", " min", " max", "\t", "\x01", "\x7f", "#", "$", "\\",
            "\\n", "'", "2023/13/45", "0/0/0", "mon:sun", "and", "or not", "in [1:2]",
        };
        return snippets[Below(snippets.size())];
    }

    std::string RandomBytes()
    {
        std::string s(1 + Below(8), '\0');
        for (char& c : s)
            c = static_cast<char>(Rng_() & 0xFF);
        return s;
    }

    // "def name " repeated: deeply nested blocks, mostly left open.
    static std::string NestedDefs(std::size_t depth)
    {
        std::string s;
        for (std::size_t i = 0; i < depth; ++i)
            s += "def module id = m" + std::to_string(i) + "; ";
        return s;
    }

    // Replaces one digit run with an extreme number.
    std::string ReplaceNumber(const std::string& s)
    {
        std::vector<std::size_t> starts;
        for (std::size_t i = 0; i < s.size(); ++i)
            if (IsDigit(s[i]) && (i == 0 || !IsDigit(s[i - 1])))
                starts.push_back(i);
        if (starts.empty())
            return InsertAt(s, Below(s.size() + 1), "2147483648");
        static const std::vector<std::string> extremes = {
            "0", "2147483647", "2147483648", "4294967295", "4294967296", "-2147483648",
            "9223372036854775808", "99999999999999999999999999999999", "1e308", "1e309",
            "1.7976931348623157e308", "4.9e-324", "65535", "65536", "255", "256"};
        const std::size_t at = starts[Below(starts.size())];
        std::size_t end = at;
        while (end < s.size() && IsDigit(s[end]))
            ++end;
        return s.substr(0, at) + extremes[Below(extremes.size())] + s.substr(end);
    }

private:
    enum class TEdit { Delete, Duplicate, Swap };

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static bool IsWordChar(char c)
    {
        return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
               static_cast<unsigned char>(c) >= 0x80;
    }

    static std::string InsertAt(const std::string& s, std::size_t at, const std::string& what)
    {
        return s.substr(0, at) + what + s.substr(at);
    }

    // Splits into rough tokens: word runs, blank runs and single other characters.
    static std::vector<std::string> Pieces(const std::string& s)
    {
        std::vector<std::string> pieces;
        std::size_t i = 0;
        while (i < s.size()) {
            std::size_t j = i + 1;
            if (IsWordChar(s[i]))
                while (j < s.size() && IsWordChar(s[j]))
                    ++j;
            else if (s[i] == ' ' || s[i] == '\t')
                while (j < s.size() && (s[j] == ' ' || s[j] == '\t'))
                    ++j;
            pieces.push_back(s.substr(i, j - i));
            i = j;
        }
        return pieces;
    }

    static std::vector<std::string> Lines(const std::string& s)
    {
        std::vector<std::string> lines;
        std::size_t i = 0;
        while (i < s.size()) {
            std::size_t j = s.find('\n', i);
            j = j == std::string::npos ? s.size() : j + 1;
            lines.push_back(s.substr(i, j - i));
            i = j;
        }
        return lines;
    }

    std::string Edit(std::vector<std::string> parts, TEdit edit)
    {
        if (parts.empty())
            return {};
        const std::size_t a = Below(parts.size());
        switch (edit) {
        case TEdit::Delete: parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(a)); break;
        case TEdit::Duplicate:
            parts.insert(parts.begin() + static_cast<std::ptrdiff_t>(a), parts[a]);
            break;
        case TEdit::Swap: std::swap(parts[a], parts[Below(parts.size())]); break;
        }
        std::string s;
        for (const std::string& p : parts)
            s += p;
        return s;
    }

    std::string EditTokens(const std::string& s, TEdit edit) { return Edit(Pieces(s), edit); }
    std::string EditLines(const std::string& s, TEdit edit) { return Edit(Lines(s), edit); }

    std::mt19937 Rng_;
};

// Guards a loop of reads: Arm before each input, and when one input runs longer than the
// limit the watchdog writes the input's label and text to stderr and aborts the run.
class TReadWatchdog {
public:
    explicit TReadWatchdog(std::chrono::seconds limit) : Limit_(limit), Thread_([this] { Run(); })
    {
    }
    ~TReadWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(Mutex_);
            Stop_ = true;
        }
        Wake_.notify_all();
        Thread_.join();
    }
    TReadWatchdog(const TReadWatchdog&) = delete;
    TReadWatchdog& operator=(const TReadWatchdog&) = delete;

    void Arm(const std::string& label, const std::string& input)
    {
        std::lock_guard<std::mutex> lock(Mutex_);
        Label_ = label;
        Input_ = input;
        Started_ = std::chrono::steady_clock::now();
        Armed_ = true;
    }
    void Disarm()
    {
        std::lock_guard<std::mutex> lock(Mutex_);
        Armed_ = false;
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(Mutex_);
        while (!Stop_) {
            Wake_.wait_for(lock, std::chrono::milliseconds(100));
            if (Armed_ && std::chrono::steady_clock::now() - Started_ > Limit_) {
                std::fprintf(stderr, "reader did not finish within %llds: %s\n--- input ---\n",
                             static_cast<long long>(Limit_.count()), Label_.c_str());
                std::fwrite(Input_.data(), 1, Input_.size(), stderr);
                std::fprintf(stderr, "\n--- end of input ---\n");
                std::abort();
            }
        }
    }

    std::chrono::seconds Limit_;
    std::mutex Mutex_;
    std::condition_variable Wake_;
    bool Stop_ = false;
    bool Armed_ = false;
    std::string Label_;
    std::string Input_;
    std::chrono::steady_clock::time_point Started_;
    std::thread Thread_;
};
