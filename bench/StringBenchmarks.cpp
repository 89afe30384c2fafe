// Times the engine's strings and UTF conversion beside the standard string
// and ICU doing the same work, and prints our time over the anchor's.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchmarkRatios.h"
#include <unicode/ustring.h>

#include "External/Unicode/UTF8.h"
#include "Runtime/Core/Containers/String.h"

namespace
{
// About 1 MB of UTF-8 mixing ASCII, accented Latin, Cyrillic, CJK and the
// occasional character beyond U+FFFF, in runs as real text has them.
const std::string& MixedText()
{
    static const std::string text = []
    {
        const char* const pieces[] = {
            "The quick brown fox jumps over the lazy dog. ",
            "Caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65, na\xC3\xAFve fa\xC3\xA7\x61\x64\x65. ",
            "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80! ",
            ("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88\xE3\x80"
             "\x82"),
            "score: 42 \xF0\x9F\x98\x80 ",
            "{\"name\": \"value\", \"count\": 12345}\n",
        };
        std::string result;
        unsigned seed = 1;
        while (result.size() < (1u << 20))
        {
            seed = seed * 1103515245u + 12345u;
            result += pieces[(seed >> 16) % 6];
        }
        return result;
    }();
    return text;
}

const std::vector<UChar>& MixedTextUTF16()
{
    static const std::vector<UChar> units = []
    {
        const std::string& text = MixedText();
        std::vector<UChar> out(text.size());
        int32_t length = 0;
        UErrorCode error = U_ZERO_ERROR;
        u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                      static_cast<int32_t>(text.size()), &error);
        out.resize(length);
        return out;
    }();
    return units;
}

void UTF8toUTF16_Kavex(benchmark::State& state)
{
    const std::string& text = MixedText();
    std::vector<unsigned short> out(text.size());
    for (auto _ : state)
    {
        int count = 0;
        ConvertUTF8toUTF16(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()),
                           out.data(), count);
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

void UTF8toUTF16_ICU(benchmark::State& state)
{
    const std::string& text = MixedText();
    std::vector<UChar> out(text.size());
    for (auto _ : state)
    {
        int32_t count = 0;
        UErrorCode error = U_ZERO_ERROR;
        u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &count, text.data(),
                      static_cast<int32_t>(text.size()), &error);
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

void UTF16toUTF8_Kavex(benchmark::State& state)
{
    const std::vector<UChar>& units = MixedTextUTF16();
    std::vector<unsigned char> out(4 * units.size());
    for (auto _ : state)
    {
        int count = 0;
        ConvertUTF16toUTF8(reinterpret_cast<const unsigned short*>(units.data()), static_cast<int>(units.size()),
                           out.data(), count);
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
}

void UTF16toUTF8_ICU(benchmark::State& state)
{
    const std::vector<UChar>& units = MixedTextUTF16();
    std::vector<char> out(4 * units.size());
    for (auto _ : state)
    {
        int32_t count = 0;
        UErrorCode error = U_ZERO_ERROR;
        u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &count, units.data(),
                    static_cast<int32_t>(units.size()), &error);
        benchmark::DoNotOptimize(count);
        benchmark::ClobberMemory();
    }
}

// Builds a 64 KB text from words of a few lengths, as generated text is.
template<typename S>
void Append(benchmark::State& state)
{
    const char* const words[] = {"a", "word ", "longer words, ", "and a longer phrase than the inline buffer "};
    for (auto _ : state)
    {
        S text;
        for (int i = 0; text.size() < 65536; ++i)
        {
            text.append(words[i & 3]);
            text += ' ';
        }
        benchmark::DoNotOptimize(text.c_str());
    }
}

template<typename S>
const S& Haystack()
{
    static const S text = []
    {
        std::string s;
        while (s.size() < 4096)
            s += "lorem ipsum dolor sit amet, consectetur adipiscing elit; ";
        s += "needle in the haystack";
        return S(s.c_str());
    }();
    return text;
}

template<typename S>
void Find(benchmark::State& state)
{
    const S& text = Haystack<S>();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(text.find("needle"));
        benchmark::DoNotOptimize(text.find('y'));
        benchmark::DoNotOptimize(text.rfind("lorem"));
        benchmark::DoNotOptimize(text.find_first_of(";,"));
    }
}

// Path-like keys with shared prefixes, compared as a sorted container
// compares them.
template<typename S>
const std::vector<S>& Keys()
{
    static const std::vector<S> keys = []
    {
        const char* const folders[] = {"Assets/Textures/", "Assets/Textures/Characters/", "Assets/Audio/",
                                       "Assets/Scenes/Level"};
        std::vector<S> result;
        unsigned seed = 7;
        for (int i = 0; i < 256; ++i)
        {
            seed = seed * 1103515245u + 12345u;
            std::string key = folders[(seed >> 16) % 4];
            key += std::to_string((seed >> 8) % 1000);
            key += i % 3 == 0 ? ".png" : ".asset";
            result.push_back(S(key.c_str()));
        }
        return result;
    }();
    return keys;
}

template<typename S>
void CompareKeys(benchmark::State& state)
{
    const std::vector<S>& keys = Keys<S>();
    for (auto _ : state)
    {
        int sum = 0;
        for (size_t i = 1; i < keys.size(); ++i)
        {
            sum += keys[i - 1].compare(keys[i]) < 0;
            sum += keys[i - 1] == keys[i];
            sum += keys[i].compare("Assets/Textures/") > 0;
        }
        benchmark::DoNotOptimize(sum);
    }
}

// Two 4 KB texts that differ in their last character.
template<typename S>
void CompareLong(benchmark::State& state)
{
    const S a = Haystack<S>();
    S b = Haystack<S>();
    b.replace(b.size() - 1, 1, "!");
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a.compare(b));
        benchmark::DoNotOptimize(a == b);
    }
}

BENCHMARK(UTF8toUTF16_Kavex);
BENCHMARK(UTF8toUTF16_ICU);
BENCHMARK(UTF16toUTF8_Kavex);
BENCHMARK(UTF16toUTF8_ICU);
BENCHMARK_TEMPLATE(Append, core::string);
BENCHMARK_TEMPLATE(Append, std::string);
BENCHMARK_TEMPLATE(Find, core::string);
BENCHMARK_TEMPLATE(Find, std::string);
BENCHMARK_TEMPLATE(CompareKeys, core::string);
BENCHMARK_TEMPLATE(CompareKeys, std::string);
BENCHMARK_TEMPLATE(CompareLong, core::string);
BENCHMARK_TEMPLATE(CompareLong, std::string);
} // namespace

int main(int argc, char** argv)
{
    return bench::RunAndPrintRatios(argc, argv,
                                    {
                                        {"UTF8toUTF16_Kavex", "UTF8toUTF16_ICU"},
                                        {"UTF16toUTF8_Kavex", "UTF16toUTF8_ICU"},
                                        {"Append<core::string>", "Append<std::string>"},
                                        {"Find<core::string>", "Find<std::string>"},
                                        {"CompareKeys<core::string>", "CompareKeys<std::string>"},
                                        {"CompareLong<core::string>", "CompareLong<std::string>"},
                                    });
}
