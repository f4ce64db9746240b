// The descriptor buffers over a real file, through each system's own calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <istream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "buffer_space.h"
#include "descriptor_buffers.h"
#include "descriptor_files.h"
#include "file_contents.h"
#include "input_file.h"
#include "temp_directory.h"

namespace {

// Sizes around each end of a buffer of the given size, and a little past the second.
std::vector<std::size_t> sizesAround(std::size_t buffer) {
    std::vector<std::size_t> sizes = {0, 1, 2};
    for (const std::size_t end : {buffer, 2 * buffer}) {
        for (std::size_t size = end - std::min<std::size_t>(end, 2); size <= end + 1; ++size) {
            sizes.push_back(size);
        }
    }
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

// The smallest buffers reach every end in a few bytes; the program's own size is tried too.
const std::size_t BUFFER_SIZES[] = {1, 2, 3, 7, DESCRIPTOR_BUFFER_SIZE};

// Writes pieces of every size around the buffer's ends after each other, each followed by a
// single character, as insertions and put() do; the file must hold exactly those bytes.
// Reading it back, by lines and in pieces of every such size, must give the same bytes.
TEST(DescriptorStreams, CarryEveryByteAcrossBufferEnds) {
    for (const std::size_t bufferSize : BUFFER_SIZES) {
        SCOPED_TRACE(testing::Message() << "buffers of " << bufferSize << " bytes");
        const TempDirectory directory;
        std::minstd_rand random(static_cast<unsigned>(bufferSize));
        const std::vector<std::size_t> sizes = sizesAround(bufferSize);
        std::vector<std::string> lines;
        std::string expected;
        {
            const int descriptor = createFile("file");
            ASSERT_GE(descriptor, 0);
            Space space(bufferSize);
            DescriptorOutput out(descriptor, space.get());
            for (const std::size_t first : sizes) {
                for (const std::size_t second : sizes) {
                    for (const std::size_t size : {first, second}) {
                        lines.push_back(randomLetters(size, random));
                        out << lines.back();
                        out.put('\n');
                        expected += lines.back() + '\n';
                    }
                }
            }
            out.flush();
            EXPECT_TRUE(out.good());
            EXPECT_EQ(out.error(), 0);
            closeDescriptor(descriptor);
        }
        ASSERT_TRUE(contentsOf("file") == expected) << "the written file differs";

        InputFile byLines("file", bufferSize);
        std::size_t index = 0;
        for (std::string line; std::getline(byLines.stream(), line); ++index) {
            ASSERT_LT(index, lines.size());
            ASSERT_TRUE(line == lines[index]) << "line " << index << " differs";
        }
        EXPECT_EQ(index, lines.size());
        EXPECT_FALSE(byLines.stream().bad());

        // Each piece lands in memory with a guard after it that must stay untouched.
        InputFile inPieces("file", bufferSize);
        std::istream& in = inPieces.stream();
        std::size_t position = 0;
        for (std::size_t i = 0; position < expected.size(); ++i) {
            const std::size_t wanted = sizes[i % sizes.size()];
            std::string piece(wanted + 4, '#');
            in.read(piece.data(), static_cast<std::streamsize>(wanted));
            const std::size_t got = std::min(wanted, expected.size() - position);
            ASSERT_EQ(in.gcount(), static_cast<std::streamsize>(got)) << "at byte " << position;
            ASSERT_TRUE(piece.compare(0, got, expected, position, got) == 0)
                << "the piece at byte " << position << " differs";
            ASSERT_EQ(piece.substr(got), std::string(wanted + 4 - got, '#'))
                << "a read of " << wanted << " bytes wrote past them";
            position += got;
            if (i % 3 == 0 && position < expected.size()) {
                ASSERT_EQ(in.get(), static_cast<unsigned char>(expected[position]));
                ++position;
            }
        }
        EXPECT_EQ(in.get(), std::char_traits<char>::eof());
        EXPECT_FALSE(in.bad());
    }
}

}  // namespace
