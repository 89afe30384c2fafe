#include "Runtime/Bootstrap/BootConfig.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Testing/FileSystemChecks.h"
#include "Runtime/Testing/TestFixtureWithFileSystemSupport.h"
#include "Runtime/Testing/Testing.h"

namespace
{
const MemLabelId kBootConfigTestLabel = kMemBootstrap;

// The whole table as one line: key('value','value');key();... in key order.
std::string DumpBootConfig(const BootConfig::Data& data)
{
    std::string text;
    for (size_t k = 0; k < data.GetKeyCount(); ++k)
    {
        const char* key = data.GetKey(k);
        text += text.empty() ? "" : ";";
        text += key;
        text += "(";
        for (size_t v = 0; v < data.GetValueCount(key); ++v)
            text += std::string(v == 0 ? "" : ",") + "'" + data.GetValue(key, v) + "'";
        text += ")";
    }
    return text;
}

// "a|b|~" -> {"a", "b", null}; "" -> no arguments.
std::vector<const char*> SplitBootConfigArguments(const char* spec, std::vector<std::string>& storage)
{
    storage.clear();
    std::string current;
    const std::string all(spec);
    if (!all.empty())
    {
        for (size_t i = 0; i <= all.size(); ++i)
        {
            if (i == all.size() || all[i] == '|')
            {
                storage.push_back(current);
                current.clear();
            }
            else
            {
                current += all[i];
            }
        }
    }
    std::vector<const char*> arguments;
    for (const std::string& s : storage)
        arguments.push_back(s == "~" ? nullptr : s.c_str());
    return arguments;
}

// What a table must hold, kept the plainest way: keys in the order of
// their first insertion under their first spelling, found by their
// ASCII-folded bytes.
struct BootConfigModel
{
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> values;
    std::unordered_map<std::string, size_t> indexByFolded;

    static std::string Fold(const std::string& key)
    {
        std::string folded(key);
        for (char& c : folded)
            c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
        return folded;
    }

    std::vector<std::string>& Values(const std::string& key)
    {
        auto found = indexByFolded.emplace(Fold(key), names.size());
        if (found.second)
        {
            names.push_back(key);
            values.emplace_back();
        }
        return values[found.first->second];
    }

    bool Has(const std::string& key) const { return indexByFolded.count(Fold(key)) != 0; }

    std::string Dump() const
    {
        std::string text;
        for (size_t k = 0; k < names.size(); ++k)
        {
            text += text.empty() ? "" : ";";
            text += names[k] + "(";
            for (size_t v = 0; v < values[k].size(); ++v)
                text += std::string(v == 0 ? "" : ",") + "'" + values[k][v] + "'";
            text += ")";
        }
        return text;
    }
};

// Keys of one to four bytes from a few letters, either case, and two bytes
// above 0x7f that must not fold: spellings of one key, prefixes of each
// other and bytes that differ only in bit 0x20, in about 20,000 keys.
std::string RandomBootConfigKey(uint32_t& state)
{
    static const char kKeyBytes[] = "abcdefgmnxyz\xc9\xe9";
    const size_t byteCount = sizeof(kKeyBytes) - 1;
    auto next = [&state]()
    {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    std::string key(1 + next() % 4, ' ');
    for (char& c : key)
    {
        c = kKeyBytes[next() % byteCount];
        if (c >= 'a' && c <= 'z' && next() % 2 == 0)
            c = static_cast<char>(c - ('a' - 'A'));
    }
    return key;
}

class BootConfigFileFixture : public TestFixtureWithFileSystemSupport
{
public:
    BootConfigFileFixture() : data(kBootConfigTestLabel) {}

    core::string InRoot(const char* name) const { return GetTemporaryRoot() + "/" + name; }

    BootConfig::Data data;
};
} // namespace

UNIT_TEST_SUITE(BootConfig)
{
    TEST(EmptyTable_AnswersNothing)
    {
        BootConfig::Data data(kBootConfigTestLabel);
        CHECK_EQUAL(0u, data.GetKeyCount());
        CHECK(data.GetKey(0) == nullptr);
        CHECK(!data.HasKey(""));
        CHECK(data.GetValue("key", 0) == nullptr);
        CHECK(data.GetValue("key", 5000) == nullptr);
        CHECK_EQUAL(0u, data.GetValueCount("key"));
        CHECK(data.GetValue(nullptr, 0) == nullptr);
    }

    TEST(NoValue_EmptyValue_AndTwoEmptyValues_AreDistinctStates)
    {
        BootConfig::Data none(kBootConfigTestLabel);
        none.Append("key", nullptr);
        CHECK_EQUAL("key()", DumpBootConfig(none));
        CHECK(none.HasKey("key"));
        CHECK(none.GetValue("key", 0) == nullptr);

        BootConfig::Data empty(kBootConfigTestLabel);
        empty.Append("key", "");
        CHECK_EQUAL("key('')", DumpBootConfig(empty));
        CHECK(empty.GetValue("key", 0) != nullptr);
        CHECK(empty.GetValue("key", 1) == nullptr);

        empty.Append("key", "");
        CHECK_EQUAL(2u, empty.GetValueCount("key"));
        CHECK(empty.GetValue("key", 2) == nullptr);
    }

    TEST(Keys_FoldAsciiCaseOnly_KeepTheirFirstSpelling_AndMatchWholly)
    {
        BootConfig::Data data(kBootConfigTestLabel);
        data.Append("key", "value0");
        data.Append("Key", "value1");
        data.Append("keY", "value2");
        CHECK_EQUAL("key('value0','value1','value2')", DumpBootConfig(data));
        CHECK_EQUAL("value0", data.GetValue("KEY", 0));
        CHECK_EQUAL("value2", data.GetValue("kEy", 2));

        // Neither a longer nor a shorter stored key answers for "key".
        data.Append("key1", "a");
        data.Append("ke", "b");
        data.Append("key1", "c");
        data.Append("KE", "d");
        CHECK_EQUAL("key('value0','value1','value2');key1('a','c');ke('b','d')", DumpBootConfig(data));

        // Bytes from 0x80 up compare exactly: \xc9 and \xe9 are two keys.
        data.Append("\xc9t\xc9", "x");
        data.Append("\xe9T\xe9", "y");
        CHECK_EQUAL("x", data.GetValue("\xc9T\xc9", 0));
        CHECK_EQUAL("y", data.GetValue("\xe9t\xe9", 0));
        CHECK_EQUAL(5u, data.GetKeyCount());
    }

    TEST(Set_ReplacesValuesInPlace_AndNullLeavesTheKeyWithout)
    {
        BootConfig::Data data(kBootConfigTestLabel);
        data.Append("first", "1");
        data.Append("key", "value0");
        data.Append("key", "value1");
        data.Append("last", "2");
        data.Set("KEY", "newvalue0");
        CHECK_EQUAL("first('1');key('newvalue0');last('2')", DumpBootConfig(data));
        data.Set("key", nullptr);
        CHECK_EQUAL("first('1');key();last('2')", DumpBootConfig(data));
        data.Set("new", "v");
        CHECK_EQUAL("first('1');key();last('2');new('v')", DumpBootConfig(data));

        data.Append(nullptr, "ignored");
        data.Set(nullptr, "ignored");
        CHECK_EQUAL(4u, data.GetKeyCount());
    }

    // Every way of adding, at random over keys that collide in every way
    // the matching rule allows, and a table large enough that its index
    // grows many times: the same keys, order, spellings and values as the
    // model, and no key answers that was never added.
    TEST(ManyKeys_AppendAndSet_MatchAModelOfTheRules)
    {
        BootConfig::Data data(kBootConfigTestLabel);
        BootConfigModel model;
        uint32_t state = 2024;
        for (int i = 0; i < 60000; ++i)
        {
            const std::string key = RandomBootConfigKey(state);
            const std::string value = std::to_string(i);
            switch (i % 7)
            {
                case 0:
                    data.Set(key.c_str(), value.c_str());
                    model.Values(key).assign(1, value);
                    break;
                case 1:
                    data.Set(key.c_str(), nullptr);
                    model.Values(key).clear();
                    break;
                case 2:
                    data.Append(key.c_str(), nullptr);
                    model.Values(key);
                    break;
                default:
                    data.Append(key.c_str(), value.c_str());
                    model.Values(key).push_back(value);
                    break;
            }
        }
        CHECK(model.names.size() > 5000);
        CHECK_EQUAL(model.names.size(), data.GetKeyCount());
        CHECK(model.Dump() == DumpBootConfig(data));
        for (int i = 0; i < 2000; ++i)
        {
            const std::string probe = RandomBootConfigKey(state) + "q";
            CHECK(!data.HasKey(probe.c_str()));
            const std::string other = RandomBootConfigKey(state);
            CHECK_EQUAL(model.Has(other), data.HasKey(other.c_str()));
        }
    }

    // A boot.config of 200,000 distinct keys, then the first 1,000 again in
    // upper case, and a command line that clears one: one key per line in
    // file order under its first spelling, repeats collect values.
    TEST(InitFromString_ManyKeys_KeepFileOrderAndCollectRepeats)
    {
        const size_t keyCount = 200000;
        std::string text;
        for (size_t i = 0; i < keyCount; ++i)
            text += "key" + std::to_string(i) + " = v" + std::to_string(i) + "\n";
        for (size_t i = 0; i < 1000; ++i)
            text += "KEY" + std::to_string(i) + "=again\n";
        const char* arguments[] = {"-Key77", "cli"};
        BootConfig::Data data(kBootConfigTestLabel);
        data.InitFromString(text.c_str(), arguments, 2);

        CHECK_EQUAL(keyCount, data.GetKeyCount());
        size_t wrong = 0;
        for (size_t i = 0; i < keyCount; ++i)
        {
            const std::string name = "key" + std::to_string(i);
            const char* key = data.GetKey(i);
            const std::string first = i == 77 ? "cli" : "v" + std::to_string(i);
            const size_t count = i == 77 ? 1 : i < 1000 ? 2 : 1;
            if (key == nullptr || name != key || data.GetValueCount(key) != count || first != data.GetValue(key, 0) ||
                (count == 2 && std::string("again") != data.GetValue(key, 1)))
                ++wrong;
        }
        CHECK_EQUAL(0u, wrong);
        CHECK(data.GetKey(keyCount) == nullptr);
        CHECK(!data.HasKey("key200000"));
        CHECK(!data.HasKey("key"));
    }

    TEST(SizedForms_CopyExactlyTheSlice)
    {
        BootConfig::Data data(kBootConfigTestLabel);
        const char* text = "keyvalue-tail";
        data.Append(text, 3, text + 3, 5);
        data.Set(text, 2, text + 9, 4);
        CHECK_EQUAL("key('value');ke('tail')", DumpBootConfig(data));
    }

    TEST(GetValues_StopsAtCapacity_AndStoresNothingForAbsentKeys)
    {
        BootConfig::Data data(kBootConfigTestLabel);
        data.Append("key", "a");
        data.Append("key", "b");
        data.Append("key", "c");
        data.Append("bare", nullptr);
        const char* out[4] = {"x", "x", "x", "x"};
        CHECK_EQUAL(2u, data.GetValues("KEY", out, 2));
        CHECK_EQUAL("a", out[0]);
        CHECK_EQUAL("b", out[1]);
        CHECK_EQUAL("x", out[2]);
        CHECK_EQUAL(3u, data.GetValues("key", out, 4));
        CHECK_EQUAL("x", out[3]);
        CHECK_EQUAL(0u, data.GetValues("bare", out, 4));
        CHECK_EQUAL(0u, data.GetValues("absent", out, 4));
    }

    // boot.config text, then the table it gives.
    PARAMETRIC_TEST_SOURCE(InitFromString_ReadsTheTextForm, (const char*, const char*))
    {
        testCase.WithName("IndentedLinesAndBlanks")
            .WithValues("  1 = value1 \n\t2 = value2 \n 3 = value3 \n 4 = value4 \n 5 = value5 ",
                        "1('value1');2('value2');3('value3');4('value4');5('value5')");
        testCase.WithName("RepeatedKeysCollectValues")
            .WithValues("1=value10\n2=value20\n1=value11\n2=value21\n",
                        "1('value10','value11');2('value20','value21')");
        testCase.WithName("EmptyLinesCreateNothing").WithValues("\n\n\na=1\n\n\n\nb=2\n\n\n", "a('1');b('2')");
        testCase.WithName("LeadingSeparatorFeedsTheEmptyKey")
            .WithValues("a=1\n  = empty0\nb=2\n = empty1\n", "a('1');('empty0','empty1');b('2')");
        testCase.WithName("SeparatorWithOnlyBlanksIsAnEmptyValue")
            .WithValues("empty =  \nx=1\nempty =\t\nempty = ", "empty('','','');x('1')");
        testCase.WithName("KeyAtTheEndWithoutSeparatorHasNoValue").WithValues("a=1\nlast  ", "a('1');last()");
        testCase.WithName("KeyEndedByALineBreakTakesTheNextLine")
            .WithValues("key\n  next = line \na=1", "key('next = line');a('1')");
        testCase.WithName("KeyEndedByALineBreakBeforeAnEmptyLine").WithValues("key\n\na=1", "key('');a('1')");
        testCase.WithName("CarriageReturnLineFeed")
            .WithValues("a=1\r\nb = 2 \r\nkey\r\nc=3\r\n", "a('1');b('2');key('');c('3')");
        testCase.WithName("ValuesMayHoldSeparators").WithValues("url = a=b=c", "url('a=b=c')");
        testCase.WithName("BlanksInsideKeysStay").WithValues("my key \t= my value", "my key('my value')");
        testCase.WithName("OtherLineBreaks").WithValues("a=1\vb=2\fc=3\rd=4", "a('1');b('2');c('3');d('4')");
        testCase.WithName("EmptyText").WithValues("", "");
        testCase.WithName("OnlyWhiteSpace").WithValues(" \t\n\r\n ", "");
    }

    PARAMETRIC_TEST(InitFromString_ReadsTheTextForm, (const char* text, const char* expected))
    {
        BootConfig::Data data(kBootConfigTestLabel);
        data.InitFromString(text, nullptr, 0);
        CHECK_EQUAL(expected, DumpBootConfig(data));
    }

    TEST(InitFromString_AnyBytesReadWithoutFault)
    {
        std::string text(16383, ' ');
        unsigned state = 12345;
        for (char& c : text)
        {
            state = state * 1103515245u + 12345u;
            c = static_cast<char>(1 + (state >> 16) % 127);
        }
        BootConfig::Data data(kBootConfigTestLabel);
        data.InitFromString(text.c_str(), nullptr, 0);
        // Every key and value is a slice of the text and never holds a
        // line break.
        for (size_t k = 0; k < data.GetKeyCount(); ++k)
        {
            const char* key = data.GetKey(k);
            CHECK(std::string(key).find_first_of("\n\r\v\f=") == std::string::npos);
            for (size_t v = 0; v < data.GetValueCount(key); ++v)
                CHECK(std::string(data.GetValue(key, v)).find_first_of("\n\r\v\f") == std::string::npos);
        }
    }

    // Text already read, arguments ("|" between them, "~" for a null
    // argument), then the table.
    PARAMETRIC_TEST_SOURCE(Init_FoldsTheCommandLineIn, (const char*, const char*, const char*))
    {
        testCase.WithName("ValuesBeforeAnyKeyGoToTheEmptyKey")
            .WithValues("", "no_key_value1|no_key_value2", "('no_key_value1','no_key_value2')");
        testCase.WithName("KeysWithoutValues").WithValues("", "-key1|-key2", "key1();key2()");
        testCase.WithName("KeyWithValues")
            .WithValues("", "-key|key_value1|key_value2", "key('key_value1','key_value2')");
        testCase.WithName("DashDigitIsAValue").WithValues("", "-key|-1|-2", "key('-1','-2')");
        testCase.WithName("LoneDashIsAValue").WithValues("", "-key|-", "key('-')");
        testCase.WithName("DoubleDashNamesADashedKey").WithValues("", "--key|v", "-key('v')");
        testCase.WithName("HighByteAfterDashIsAKey").WithValues("", "-\xe9|v", "\xe9('v')");
        testCase.WithName("KeyClearsTheFileValues").WithValues("key=value\nother=1", "-KEY", "key();other('1')");
        testCase.WithName("EmptyKeyIsNeverCleared").WithValues("=value1", "value2", "('value1','value2')");
        testCase.WithName("LastMentionWins").WithValues("", "-key|value1|-key|value2", "key('value2')");
        testCase.WithName("NullArgumentOnlyCreatesTheCurrentKey").WithValues("", "-key|~|v|~", "key('v')");
        testCase.WithName("NullArgumentFirstCreatesTheEmptyKey").WithValues("", "~", "()");
        testCase.WithName("FoldedAfterATextEndingInABareKey").WithValues("bare", "-key|v", "bare();key('v')");
        testCase.WithName("FoldedAfterATextEndingInBlanks").WithValues("a=1\n\n  \t", "x", "a('1');('x')");
    }

    PARAMETRIC_TEST(Init_FoldsTheCommandLineIn, (const char* text, const char* argumentSpec, const char* expected))
    {
        std::vector<std::string> storage;
        std::vector<const char*> arguments = SplitBootConfigArguments(argumentSpec, storage);
        BootConfig::Data data(kBootConfigTestLabel);
        data.InitFromString(text, arguments.data(), arguments.size());
        CHECK_EQUAL(expected, DumpBootConfig(data));
    }

    TEST_FIXTURE(BootConfigFileFixture, InitFromFile_ReadsTheFileThenTheArguments)
    {
        CreateFile(InRoot("boot.config"), "1=value1\n2=value2\nsix=value6\n4=value4\n5=value5");
        // "-2" is a value of the empty key; "-SIX" overrides the file.
        const char* arguments[] = {"-2", "-SIX", "6"};
        CHECK(data.InitFromFile(InRoot("boot.config").c_str(), arguments, 3));
        CHECK_EQUAL("1('value1');2('value2');six('6');4('value4');5('value5');('-2')", DumpBootConfig(data));
    }

    // Sizes on both sides of the stack buffer, and a file that stops at its
    // first NUL byte.
    TEST_FIXTURE(BootConfigFileFixture, InitFromFile_ReadsAnySize_UpToTheFirstNul)
    {
        for (size_t size : {size_t(1998), size_t(1999), size_t(2000), size_t(70000)})
        {
            BootConfig::Data sized(kBootConfigTestLabel);
            std::string content = "key=" + std::string(size - 6, 'v') + "\nz";
            CHECK_EQUAL(size, content.size());
            CreateFile(InRoot("sized.config"), core::string(content.c_str()));
            CHECK(sized.InitFromFile(InRoot("sized.config").c_str(), nullptr, 0));
            CHECK_EQUAL(size - 6, strlen(sized.GetValue("key", 0)));
            CHECK(sized.HasKey("z"));
        }

        FILE* file = fopen(InRoot("nul.config").c_str(), "wb");
        fwrite("a=1\nb=2\0c=3\n", 1, 12, file);
        fclose(file);
        CHECK(data.InitFromFile(InRoot("nul.config").c_str(), nullptr, 0));
        CHECK_EQUAL("a('1');b('2')", DumpBootConfig(data));
    }

    // Anything that is not a readable regular file of a known size leaves
    // the table as it was, arguments included: never half-read bytes.
    TEST_FIXTURE(BootConfigFileFixture, InitFromFile_RefusesWhatItCannotReadWhole)
    {
        const char* arguments[] = {"-key", "value"};
        CreateDirectory(InRoot("folder.config"));
        CHECK_EQUAL(0, mkfifo(InRoot("fifo.config").c_str(), 0600));
        CreateFile(InRoot("locked.config"), "a=1");
        chmod(InRoot("locked.config").c_str(), 0);
        FILE* probe = fopen(InRoot("locked.config").c_str(), "rb");
        const bool rootReadsAnything = probe != nullptr;
        if (probe != nullptr)
            fclose(probe);

        std::vector<core::string> refused = {InRoot("missing.config"), InRoot("folder.config"), InRoot("fifo.config")};
        if (!rootReadsAnything)
            refused.push_back(InRoot("locked.config"));
        // sysfs: a regular file that claims a page and reads a few bytes.
        for (const char* candidate : {"/sys/kernel/mm/transparent_hugepage/enabled", "/sys/devices/system/cpu/online"})
        {
            struct stat info;
            if (stat(candidate, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
            {
                refused.push_back(candidate);
                break;
            }
        }
        for (const core::string& path : refused)
        {
            CHECK_MSG(!data.InitFromFile(path.c_str(), arguments, 2), path.c_str());
            CHECK_EQUAL(0u, data.GetKeyCount());
        }
        CHECK(!data.InitFromFile(nullptr, arguments, 2));
    }

    TEST_FIXTURE(BootConfigFileFixture, SaveToFile_ThenInitFromFile_GivesTheSameTable)
    {
        data.Append("", "origvalue1");
        data.Append("key1", "key1_origvalue1");
        data.Append("key1", "key1_origvalue2");
        data.Append("key1", "key1_origvalue3");
        data.Append("key2", "key2_origvalue1");
        data.Append("bare", nullptr);
        CHECK(data.SaveToFile(InRoot("saved.config").c_str()));
        CHECK_FILE_CONTAINS(InRoot("saved.config"), "=origvalue1\nkey1=key1_origvalue1\nkey1=key1_origvalue2\n"
                                                    "key1=key1_origvalue3\nkey2=key2_origvalue1\nbare=\n");

        BootConfig::Data reread(kBootConfigTestLabel);
        CHECK(reread.InitFromFile(InRoot("saved.config").c_str(), nullptr, 0));
        // A key without values comes back with one empty value.
        CHECK_EQUAL("('origvalue1');key1('key1_origvalue1','key1_origvalue2','key1_origvalue3');"
                    "key2('key2_origvalue1');bare('')",
                    DumpBootConfig(reread));
    }

    TEST_FIXTURE(BootConfigFileFixture, SaveToFile_ReportsFailedCreateWriteAndClose)
    {
        data.Append("key", "value");
        CreateDirectory(InRoot("folder"));
        CHECK(!data.SaveToFile(InRoot("folder").c_str()));
        CHECK(!data.SaveToFile(InRoot("missing/boot.config").c_str()));
        // The device takes the open and fails the bytes, at the write or at
        // the close that flushes them.
        CHECK(!data.SaveToFile("/dev/full"));
    }
}
