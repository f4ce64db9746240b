#pragma once

#include <streambuf>

// A stream buffer that accepts everything and keeps nothing: the cost of formatting
// without the cost of a terminal or a pipe.
class DiscardBuffer : public std::streambuf {
protected:
    int_type overflow(int_type ch) override { return traits_type::not_eof(ch); }
    std::streamsize xsputn(const char* /*text*/, std::streamsize count) override { return count; }
};
