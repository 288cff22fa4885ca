#include "platform/typed_name.h"

#include "platform/input_source.h"

namespace platform {

namespace {

using Traits = std::istream::traits_type;

// The white space of the word extractor in the "C" locale.
bool isSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool escapedInDoubleQuotes(int c) { return c == '"' || c == '\\' || c == '$' || c == '`'; }

// The rest of a word whose first character is next in `buf`; false when the
// input ended after it.
bool readShellWord(std::streambuf& buf, std::string& word)
{
    enum class Quote { none, single, dual } quote = Quote::none;
    for (;;) {
        const int c = buf.sgetc();
        if (c == Traits::eof())
            return false;
        if (c == '\n' || (quote == Quote::none && isSpace(c)))
            return true;
        buf.sbumpc();
        if (quote == Quote::single) {
            if (c == '\'')
                quote = Quote::none;
            else
                word += static_cast<char>(c);
            continue;
        }
        const bool escaping = c == '\\' && buf.sgetc() != Traits::eof() && buf.sgetc() != '\n';
        if (quote == Quote::dual) {
            if (c == '"')
                quote = Quote::none;
            else if (escaping && escapedInDoubleQuotes(buf.sgetc()))
                word += static_cast<char>(buf.sbumpc());
            else
                word += static_cast<char>(c);
        } else if (c == '\'') {
            quote = Quote::single;
        } else if (c == '"') {
            quote = Quote::dual;
        } else if (escaping) {
            word += static_cast<char>(buf.sbumpc());
        } else if (c != '\\') {  // one at the end of the line is dropped
            word += static_cast<char>(c);
        }
    }
}

}  // namespace

std::istream& readName(std::istream& in, std::string& name, const std::function<void()>& onEmptyLine)
{
    const auto* lines = dynamic_cast<const LineInputBuf*>(in.rdbuf());
    if (!lines || !lines->typedAtTerminal())
        return in >> name;
    in.clear();
    name.clear();
    const std::istream::sentry ready(in, true);  // flushes the prompt
    if (!ready)
        return in;
    std::streambuf& buf = *in.rdbuf();
    // A line still partly here was typed for an earlier read.
    bool typed_now = buf.in_avail() == 0;
    for (;;) {
        const int c = buf.sgetc();
        if (c == Traits::eof()) {
            in.setstate(std::ios::eofbit | std::ios::failbit);
            return in;
        }
        if (!isSpace(c))
            break;
        buf.sbumpc();
        if (c == '\n') {
            if (typed_now)
                onEmptyLine();
            typed_now = buf.in_avail() == 0;
        }
    }
    if (!readShellWord(buf, name))
        in.setstate(std::ios::eofbit);
    return in;
}

}  // namespace platform
