#include <algorithm>
#include <cstdlib>
#include <set>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"

// The whole type table of the player as one text, compared with the dump
// committed beside this file. Persistent type IDs are a file-format
// constant, and runtime type indices, flags, bases and hooks are what every
// lookup and every derivation test reads, so any change to the set of
// registered types or to how they register shows here as changed lines.
//
// A change on purpose (a class added, a stripped class brought in, a test
// class added) updates the expected dump: run
//   build/KavexPlayer -batchmode -logfile - -runNativeTests RegisteredTypeTable
// read the differing lines it prints, and copy the file it names over
// Runtime/Misc/RegisteredTypeTable.expected.inc (the file is written in the
// same form). Review the diff: only the lines you meant to change should
// move, apart from the runtime indices after a new class, which follow from
// the name order.

namespace
{
const char* const kTypeTableHeader = "# persistentTypeID name base index descendants flags attributes hooks";
const char* const kExpectedTypeTable =
#include "Runtime/Misc/RegisteredTypeTable.expected.inc"
    ;
// The raw string of the expected file, around the dump.
const char* const kDumpFileOpening = "// The player's type table, as RegisteredTypeTableTests.cpp dumps it; that file\n"
                                     "// says how to update it.\n"
                                     "R\"KAVEXTYPES(";
const char* const kDumpFileClosing = ")KAVEXTYPES\"\n";
// The differing lines one failure reports at most on each side.
const size_t kMaxReportedLines = 40;

core::string QualifiedTypeName(const RTTI& type)
{
    if (type.classNamespace != nullptr && type.classNamespace[0] != '\0')
        return Format("%s::%s", type.classNamespace, type.className);
    return type.className;
}

bool DerivesFromObjectByBase(const RTTI& type)
{
    for (const RTTI* t = &type; t != nullptr; t = t->base)
        if (t == &TypeInfoContainer<Object>::rtti)
            return true;
    return false;
}

core::string DescribeRegisteredType(const TypeManager& registry, const RTTI& type)
{
    core::string flags;
    const auto addFlag = [&flags](bool set, const char* name)
    {
        if (!set)
            return;
        if (!flags.empty())
            flags += ",";
        flags += name;
    };
    addFlag(type.isAbstract, "abstract");
    addFlag(type.isSealed, "sealed");
    addFlag(type.isEditorOnly, "editoronly");
    addFlag(type.isStripped, "stripped");
    addFlag(!type.isStripped && !DerivesFromObjectByBase(type), "nonobject");
    addFlag(type.factory != nullptr, "factory");

    core::string hooks;
    TypeManager::TypeCallbackStruct callbacks = {};
    if (registry.GetTypeCallbacks(type.persistentTypeID, callbacks))
    {
        if (callbacks.init != nullptr)
            hooks += "init";
        if (callbacks.postInit != nullptr)
            hooks += hooks.empty() ? "postinit" : ",postinit";
        if (callbacks.cleanup != nullptr)
            hooks += hooks.empty() ? "cleanup" : ",cleanup";
    }

    const core::string index = type.derivedFromInfo.typeIndex == RTTI::DefaultTypeIndex
                                   ? core::string("-")
                                   : Format("%u", type.derivedFromInfo.typeIndex);
    return Format("%d %s base=%s index=%s descendants=%u flags=%s attributes=%u hooks=%s", type.persistentTypeID,
                  QualifiedTypeName(type).c_str(), type.base != nullptr ? QualifiedTypeName(*type.base).c_str() : "-",
                  index.c_str(), type.derivedFromInfo.descendantCount, flags.empty() ? "-" : flags.c_str(),
                  type.attributeCount, hooks.empty() ? "-" : hooks.c_str());
}

// One line a registered type, in ascending persistent type ID, after the
// header; every line ends with a newline.
core::string DumpTypeTable(const TypeManager& registry)
{
    dynamic_array<const RTTI*> types(kMemTempAlloc);
    registry.GetRegisteredTypes(types);
    std::sort(types.begin(), types.end(),
              [](const RTTI* a, const RTTI* b) { return a->persistentTypeID < b->persistentTypeID; });
    core::string dump = kTypeTableHeader;
    dump += "\n";
    for (const RTTI* type : types)
    {
        dump += DescribeRegisteredType(registry, *type);
        dump += "\n";
    }
    return dump;
}

std::vector<core::string> SplitLines(const core::string& text)
{
    std::vector<core::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == core::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Appends to report, under label, each line of one side that the other
// side lacks (the IDs make every line unique), at most kMaxReportedLines
// of them.
void AppendLinesMissingFrom(const std::vector<core::string>& lines, const std::set<core::string>& other,
                            const char* label, core::string& report)
{
    size_t missing = 0;
    for (const core::string& line : lines)
    {
        if (other.count(line) != 0)
            continue;
        if (missing == 0)
            report += Format("\n%s:", label);
        if (missing < kMaxReportedLines)
            report += Format("\n  %s", line.c_str());
        ++missing;
    }
    if (missing > kMaxReportedLines)
        report += Format("\n  ... %u more", static_cast<unsigned>(missing - kMaxReportedLines));
}

// Writes the actual dump in the expected file's form to a folder of its own
// under the temporary folder, which is kept for the developer to copy from.
core::string WriteActualDump(const core::string& dump)
{
    const char* base = getenv("TMPDIR");
    const core::string folder =
        CreateUniqueTempDirectory(AppendPathName(base != nullptr && base[0] == '/' ? base : "/tmp", "kavex-types-"), 4);
    if (folder.empty())
        return "<no temporary folder>";
    const core::string path = AppendPathName(folder, "RegisteredTypeTable.expected.inc");
    const core::string contents = core::string(kDumpFileOpening) + "\n" + dump + kDumpFileClosing;
    if (!WriteBytesToFile(contents.c_str(), static_cast<uint32_t>(contents.size()), path))
        return "<not written>";
    return path;
}
} // namespace

UNIT_TEST_SUITE(RegisteredTypeTable)
{
    TEST(TypeTable_MatchesTheCommittedDump)
    {
        const core::string actual = DumpTypeTable(*TypeManager::ms_Instance);
        core::string expected = kExpectedTypeTable;
        // The raw string opens on the line after its opening.
        if (!expected.empty() && *expected.begin() == '\n')
            expected.erase(0, 1);
        if (actual == expected)
            return;

        const std::vector<core::string> actualLines = SplitLines(actual);
        const std::vector<core::string> expectedLines = SplitLines(expected);
        const std::set<core::string> actualSet(actualLines.begin(), actualLines.end());
        const std::set<core::string> expectedSet(expectedLines.begin(), expectedLines.end());
        core::string report = "the type table differs from Runtime/Misc/RegisteredTypeTable.expected.inc";
        AppendLinesMissingFrom(expectedLines, actualSet, "expected, not registered", report);
        AppendLinesMissingFrom(actualLines, expectedSet, "registered, not expected", report);
        report += Format("\nthe actual table is in %s", WriteActualDump(actual).c_str());
        CHECK_MSG(false, report.c_str());
    }
}
