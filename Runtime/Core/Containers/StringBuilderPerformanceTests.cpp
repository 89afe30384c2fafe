#include <sstream>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringBuilder.h"
#include "Runtime/Testing/PerformanceTestHelper.h"
#include "Runtime/Testing/Testing.h"

PERFORMANCE_TEST_SUITE(StringBuilderPerformanceTests)
{
    // Each pass builds a text from 100 appends of one piece into a new
    // builder with 512-byte blocks and destroys it.
    struct Fixture
    {
        Fixture()
            : text("This is a longer text that does not fit into the internal string buffer."), string(text),
              intValue(31415), floatValue(3.1415f)
        {
        }

        template<typename Piece>
        void MeasureBuilder(const UnitTest::TestDetails& details, const MemLabelId& label, const Piece& piece)
        {
            PerformanceTestHelper helper(details, 2000, -1);
            while (helper.IsRunning())
            {
                core::StringBuilder builder(label, 512);
                for (int i = 0; i < 100; ++i)
                    builder.append(piece);
                const size_t size = builder.size();
                ConsumeValueInternal(&size, sizeof(size));
            }
        }

        template<typename Piece>
        void MeasureStream(const UnitTest::TestDetails& details, const Piece& piece)
        {
            PerformanceTestHelper helper(details, 2000, -1);
            while (helper.IsRunning())
            {
                std::ostringstream stream;
                for (int i = 0; i < 100; ++i)
                    stream << piece;
                const size_t size = static_cast<size_t>(stream.tellp());
                ConsumeValueInternal(&size, sizeof(size));
            }
        }

        const char* const text; // 72 characters
        const core::string string;
        const int intValue;
        const float floatValue;
    };

    // clang-format off
    TEST_FIXTURE(Fixture, append_WithCString) { MeasureBuilder(m_details, kMemTempAlloc, text); }
    TEST_FIXTURE(Fixture, append_WithString) { MeasureBuilder(m_details, kMemTempAlloc, string); }
    TEST_FIXTURE(Fixture, append_WithInt) { MeasureBuilder(m_details, kMemTempAlloc, intValue); }
    TEST_FIXTURE(Fixture, append_WithFloat) { MeasureBuilder(m_details, kMemTempAlloc, floatValue); }
    // Comparisons, not run by default: blocks from the general heap, and the
    // standard string stream.
    TEST_FIXTURE(Fixture, DISABLED_new_append_WithCString) { MeasureBuilder(m_details, kMemNewDelete, text); }
    TEST_FIXTURE(Fixture, DISABLED_new_append_WithString) { MeasureBuilder(m_details, kMemNewDelete, string); }
    TEST_FIXTURE(Fixture, DISABLED_new_append_WithInt) { MeasureBuilder(m_details, kMemNewDelete, intValue); }
    TEST_FIXTURE(Fixture, DISABLED_new_append_WithFloat) { MeasureBuilder(m_details, kMemNewDelete, floatValue); }
    TEST_FIXTURE(Fixture, DISABLED_sstream_append_WithCString) { MeasureStream(m_details, text); }
    TEST_FIXTURE(Fixture, DISABLED_sstream_append_WithString) { MeasureStream(m_details, string); }
    TEST_FIXTURE(Fixture, DISABLED_sstream_append_WithInt) { MeasureStream(m_details, intValue); }
    TEST_FIXTURE(Fixture, DISABLED_sstream_append_WithFloat) { MeasureStream(m_details, floatValue); }
    // clang-format on
}
