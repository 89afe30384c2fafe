#include "Runtime/GfxDevice/GLSLUtilities.h"
#include "Runtime/Testing/Testing.h"

namespace
{
const char kGlslRealShader[] =
    "// Common stuff\n\n#if defined FOO\n#define HAZFOO\n#endif\n#if defined BAR\n#define HASBAR\n#endif\n\n"
    "#ifdef VERTEX\nvec3 VertexFoo(vec3 v) {\n\t#ifndef HAZBAR\n\t\treturn v;\n\t#else\n\t\t#ifndef HAZFOO\n"
    "\t\treturn v.xxx;\n\t\t#else\n\t\treturn v.yyy;\n\t\t#endif\n\t#endif\n}\n#endif\n\n// More common\n"
    "#ifdef VERTEX\nvoid main () {\n\tgl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n}\n#endif\n\n"
    "#ifdef FRAGMENT\nvoid main() {\n\tgl_FragColor = gl_Color;\n}\n#endif\n";
const char kGlslRealShaderVertex[] =
    "\nvec3 VertexFoo(vec3 v) {\n\t#ifndef HAZBAR\n\t\treturn v;\n\t#else\n\t\t#ifndef HAZFOO\n\t\treturn v.xxx;\n"
    "\t\t#else\n\t\treturn v.yyy;\n\t\t#endif\n\t#endif\n}\n\nvoid main () {\n"
    "\tgl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n}\n";
const char kGlslRealShaderRest[] =
    "// Common stuff\n\n#if defined FOO\n#define HAZFOO\n#endif\n#if defined BAR\n#define HASBAR\n#endif\n\n\n"
    "// More common\n\n#ifdef FRAGMENT\nvoid main() {\n\tgl_FragColor = gl_Color;\n}\n#endif\n";

struct GlslArrayNameCase
{
    const char* name;
    int length;
    int arraySize;
    bool isArray;
    bool endsWithFirstIndex;
};
} // namespace

UNIT_TEST_SUITE(GLSLUtilities)
{
    // define, source, the stage's code, the rest.
    PARAMETRIC_TEST_SOURCE(ExtractDefineBlock_CutsTheStagesBlocks, (const char*, const char*, const char*, const char*))
    {
        testCase.WithName("OneBlock")
            .WithValues("VERTEX", "foo\n#ifdef VERTEX\nbar\n#endif\nbaz", "\nbar\n", "foo\nbaz");
        testCase.WithName("TheWholeSource").WithValues("VERTEX", "#ifdef VERTEX\nbar\n#endif\n", "\nbar\n", "");
        testCase.WithName("NestedConditions")
            .WithValues("VERTEX", "foo\n#ifdef VERTEX\nbar\n#if UNRELATED\n#endif\n#endif\nbaz",
                        "\nbar\n#if UNRELATED\n#endif\n", "foo\nbaz");
        testCase.WithName("NoBlock").WithValues("VERTEX", "foo\n", "", "foo\n");
        testCase.WithName("EmptySource").WithValues("VERTEX", "", "", "");
        testCase.WithName("LongerNamesWithTheSamePrefix")
            .WithValues("AA", "foo\n#ifdef AAB\n  boo\n#endif\n#ifdef AA\n  #ifdef AAC\n    bar\n  #endif\n#endif\nbaz",
                        "\n  #ifdef AAC\n    bar\n  #endif\n", "foo\n#ifdef AAB\n  boo\n#endif\nbaz");
        testCase.WithName("SeveralBlocks")
            .WithValues("A", "foo\n#ifdef A\n boo\n#endif\nbar\n#ifdef A\n baz\n#endif\nboo", "\n boo\n\n baz\n",
                        "foo\nbar\nboo");
        testCase.WithName("Unterminated")
            .WithValues("MOO", "#ifdef MOO without ending", "", "#ifdef MOO without ending");
        testCase.WithName("UnterminatedAfterABlock")
            .WithValues("A", "#ifdef A\nx\n#endif\nmid\n#ifdef A\nnever", "\nx\n", "mid\n#ifdef A\nnever");
        testCase.WithName("UnterminatedByANestedIf")
            .WithValues("A", "#ifdef A\n#if B\n#endif", "", "#ifdef A\n#if B\n#endif");
        testCase.WithName("TagAtTheEndOfTheText").WithValues("A", "foo\n#ifdef A", "", "foo\n#ifdef A");
        testCase.WithName("AnyWhiteSpaceAfterTheName")
            .WithValues("A", "#ifdef A\tt\n#endif\n#ifdef A\fz\n#endif\n#ifdef A;no\n#endif\n", "\tt\n\fz\n",
                        "#ifdef A;no\n#endif\n");
        // Only one character after "#endif" goes with the block.
        testCase.WithName("CarriageReturnLineEnds")
            .WithValues("A", "x\r\n#ifdef A\r\ny\r\n#endif\r\nz", "\r\ny\r\n", "x\r\n\nz");
        testCase.WithName("EndifAtTheEndOfTheText").WithValues("A", "a\n#ifdef A\nx\n#endif", "\nx\n", "a\n");
        testCase.WithName("NextTagRightAfterEndif")
            .WithValues("A", "#ifdef A\nx\n#endif#ifdef A\ny\n#endif\n", "\nx\n\ny\n", "");
        testCase.WithName("ElseAndIfndefNest")
            .WithValues("A", "#ifdef A\n#ifndef B\n1\n#else\n2\n#endif\n#endif\nc",
                        "\n#ifndef B\n1\n#else\n2\n#endif\n", "c");
        testCase.WithName("RealShader")
            .WithValues("VERTEX", kGlslRealShader, kGlslRealShaderVertex, kGlslRealShaderRest);
    }
    PARAMETRIC_TEST(ExtractDefineBlock_CutsTheStagesBlocks,
                    (const char* define, const char* source, const char* block, const char* rest))
    {
        const core::string sourceText(source);
        core::string remainder("should be removed");
        CHECK_EQUAL(core::string(block), glsl::ExtractDefineBlock(core::string(define), sourceText, &remainder));
        CHECK_EQUAL(core::string(rest), remainder);
        // Without a remainder the code is the same.
        CHECK_EQUAL(core::string(block), glsl::ExtractDefineBlock(core::string(define), sourceText, nullptr));
        // The remainder may be the source itself.
        core::string inPlace(source);
        CHECK_EQUAL(core::string(block), glsl::ExtractDefineBlock(core::string(define), inPlace, &inPlace));
        CHECK_EQUAL(core::string(rest), inPlace);
    }

    TEST(ExtractDefineBlock_StagesInTurn_LeaveTheCommonText)
    {
        core::string rest;
        const core::string vertex = glsl::ExtractDefineBlock("VERTEX", kGlslRealShader, &rest);
        const core::string fragment = glsl::ExtractDefineBlock("FRAGMENT", rest, &rest);
        CHECK_EQUAL(core::string(kGlslRealShaderVertex), vertex);
        CHECK_EQUAL(core::string("\nvoid main() {\n\tgl_FragColor = gl_Color;\n}\n"), fragment);
        CHECK_EQUAL(core::string("// Common stuff\n\n#if defined FOO\n#define HAZFOO\n#endif\n#if defined BAR\n"
                                 "#define HASBAR\n#endif\n\n\n// More common\n\n"),
                    rest);
    }

    TEST(ExtractDefineBlock_Result_TakesTheSourcesLabel)
    {
        const core::string source("#ifdef VERTEX\nbar\n#endif\n", kMemGfxDevice);
        core::string remainder(kMemRenderer);
        const core::string block = glsl::ExtractDefineBlock("VERTEX", source, &remainder);
        CHECK_EQUAL(kMemGfxDeviceId, block.get_memory_label().identifier);
        CHECK_EQUAL(kMemRendererId, remainder.get_memory_label().identifier);
    }

    PARAMETRIC_TEST_SOURCE(IsShaderParameterArray_ByNameOrSize, (GlslArrayNameCase))
    {
        testCase.WithName("FirstIndexName").WithValues(GlslArrayNameCase{"lights[0]", 9, 1, true, true});
        testCase.WithName("PlainName").WithValues(GlslArrayNameCase{"color", 5, 1, false, false});
        testCase.WithName("SizedArray").WithValues(GlslArrayNameCase{"x", 1, 4, true, false});
        testCase.WithName("TooShortForAnIndex").WithValues(GlslArrayNameCase{"[0]", 3, 1, false, false});
        testCase.WithName("IndexInsideTheName").WithValues(GlslArrayNameCase{"a[0]x", 5, 1, false, false});
        testCase.WithName("OtherIndexSizedArray").WithValues(GlslArrayNameCase{"bones[1]", 8, 2, true, false});
        testCase.WithName("LengthEndsAtTheIndex").WithValues(GlslArrayNameCase{"bones[0].weight", 8, 0, true, true});
    }
    PARAMETRIC_TEST(IsShaderParameterArray_ByNameOrSize, (GlslArrayNameCase c))
    {
        bool flag = !c.endsWithFirstIndex;
        CHECK_EQUAL(c.isArray, glsl::IsShaderParameterArray(c.name, c.length, c.arraySize, &flag));
        CHECK_EQUAL(c.endsWithFirstIndex, flag);
        CHECK_EQUAL(c.isArray, glsl::IsShaderParameterArray(c.name, c.length, c.arraySize, nullptr));
    }
}
