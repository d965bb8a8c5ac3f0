#include "cli/terminal_text.h"

#include <QChar>
#include <cstdio>
#include <iostream>
#include <streambuf>
#include <string>

namespace rx::ctl {

namespace {

bool shownEscaped(char32_t c) {
    if (c == U'\n' || c == U'\t') return false;
    switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            return false;
    }
}

// The length of the UTF-8 sequence that starts with lead, 0 for a byte that starts none.
int sequenceLength(unsigned char lead) {
    // 0xC3 starts a 2-byte sequence and 0xF0 a 4-byte one. A continuation byte such as 0x80, or
    // 0xF8 and above, gives 0.
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

}  // namespace

struct TerminalText::Filter : std::streambuf {
    explicit Filter(std::ostream& stream) : stream_(stream), target_(stream.rdbuf()) {
        stream_.rdbuf(this);
    }
    ~Filter() override {
        flushWhole(true);
        stream_.rdbuf(target_);
    }

  protected:
    // Single characters come here. Returning not_eof for eof tells the stream the call succeeded.
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        pending_ += traits_type::to_char_type(ch);
        // Whole lines are filtered as soon as they end, so output is not held back until a flush.
        if (ch == '\n') flushWhole(false);
        return ch;
    }
    // Bulk writes from operator<< land here. Any newline in the batch filters everything pending
    // up to the last complete sequence.
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        pending_.append(s, size_t(n));
        if (pending_.find('\n') != std::string::npos) flushWhole(false);
        return n;
    }
    int sync() override {
        flushWhole(false);
        return target_->pubsync();
    }

  private:
    // Passes on what is pending; a sequence cut at the end waits for its rest unless last.
    void flushWhole(bool last) {
        std::string out;
        size_t i = 0;
        while (i < pending_.size()) {
            const auto lead = static_cast<unsigned char>(pending_[i]);
            const int length = sequenceLength(lead);
            if (length == 0) {
                out += pending_[i++];  // not UTF-8: passed on as it is
                continue;
            }
            // A sequence cut at the buffer's end stays pending so the next write can finish it.
            // Only the final flush writes the fragment raw.
            if (i + size_t(length) > pending_.size()) {
                if (!last) break;
                out.append(pending_, i, std::string::npos);
                i = pending_.size();
                break;
            }
            // The lead keeps its payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
            // Example: E2 80 AE gives 0x2 << 6 | 0x00 = 0x80, then 0x80 << 6 | 0x2E = 0x202E.
            char32_t c = length == 1 ? lead : lead & (0x7F >> length);
            bool valid = true;
            for (int k = 1; k < length; ++k) {
                const auto next = static_cast<unsigned char>(pending_[i + size_t(k)]);
                valid = valid && (next & 0xC0) == 0x80;
                c = (c << 6) | (next & 0x3F);
            }
            if (valid && shownEscaped(c)) {
                char escaped[16];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
                out += escaped;
            } else if (valid) {
                out.append(pending_, i, size_t(length));
            } else {
                // A broken sequence passes on only its lead byte. Scanning resumes at the next
                // byte, so a good sequence that follows is still checked.
                out += pending_[i++];
                continue;
            }
            i += size_t(length);
        }
        // Only consumed bytes leave pending_, so a cut sequence stays at the front for the next
        // call.
        pending_.erase(0, i);
        target_->sputn(out.data(), std::streamsize(out.size()));
    }

    std::ostream& stream_;
    std::streambuf* target_;
    std::string pending_;
};

TerminalText::TerminalText()
    : out_(std::make_unique<Filter>(std::cout)), err_(std::make_unique<Filter>(std::cerr)) {}

// Flushing here syncs both filters while they are still installed. The members are destroyed after
// this: each filter then writes any cut tail raw and puts the stream's old buffer back.
TerminalText::~TerminalText() {
    std::cout.flush();
    std::cerr.flush();
}

}  // namespace rx::ctl
