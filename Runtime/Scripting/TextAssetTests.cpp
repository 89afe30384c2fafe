#include "Runtime/Scripting/TextAsset.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTreeTestDescription.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// "t" holding five bytes with a zero in the middle: every field, its
// count and its padding, in file order.
const uint8_t kTextAssetStored[] = {
    0x01, 0x00, 0x00, 0x00, 't', 0x00, 0x00, 0x00, // m_Name: length, "t", padding
    0x05, 0x00, 0x00, 0x00, 'a', 'b',  0x00, 'c',  // m_Script: length, five bytes
    'd',  0x00, 0x00, 0x00,                        //   and three of padding
};
const char kTextAssetContent[] = {'a', 'b', '\0', 'c', 'd'};

struct TextAssetFixture : ObjectTestFixture
{
    dynamic_array<uint8_t> Write(TextAsset& asset)
    {
        dynamic_array<uint8_t> bytes(kMemTest);
        StreamedBinaryWrite<false> writer(bytes);
        asset.VirtualRedirectTransfer(writer);
        writer.CompleteWriting();
        return bytes;
    }
    static std::string Content(const TextAsset& asset)
    {
        return std::string(asset.GetText().c_str(), asset.GetText().size());
    }
};

} // namespace

UNIT_TEST_SUITE(TextAsset)
{
    TEST_FIXTURE(TextAssetFixture, ZeroBytes_SurviveWriteAndRead_WithPaddingToFour)
    {
        TextAsset* asset = Make<TextAsset>();
        asset->SetName("t");
        asset->SetText(core::string(kTextAssetContent, sizeof(kTextAssetContent)));
        const dynamic_array<uint8_t> bytes = Write(*asset);
        CHECK_EQUAL(sizeof(kTextAssetStored), bytes.size());
        CHECK(bytes.size() == sizeof(kTextAssetStored) && memcmp(bytes.data(), kTextAssetStored, bytes.size()) == 0);

        TextAsset* back = Make<TextAsset>();
        StreamedBinaryRead<false> reader(bytes.data(), bytes.size());
        back->VirtualRedirectTransfer(reader);
        CHECK_EQUAL(std::string("t"), std::string(back->GetName()));
        CHECK_EQUAL(std::string(kTextAssetContent, sizeof(kTextAssetContent)), Content(*back));
    }

    TEST_FIXTURE(TextAssetFixture, Empty_IsTheNameAndAZeroCountWithoutPadding)
    {
        const dynamic_array<uint8_t> bytes = Write(*Make<TextAsset>());
        const uint8_t expected[] = {0, 0, 0, 0, 0, 0, 0, 0};
        CHECK_EQUAL(sizeof(expected), bytes.size());
        CHECK(bytes.size() == sizeof(expected) && memcmp(bytes.data(), expected, sizeof(expected)) == 0);
    }

    TEST_FIXTURE(TextAssetFixture, TypeTree_HidesTheCharactersAndKeepsAnimationAway_AndTheSafeReaderUsesIt)
    {
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        Make<TextAsset>()->VirtualRedirectTransfer(generator);
        const std::string described = DescribeTypeTreeForTests(tree);
        CHECK_EQUAL("Base TextAsset -1 0x8000\n"
                    "  m_Name string -1 0x8001\n"
                    "    Array Array -1 0x4001 array\n"
                    "      size int 4 0x1\n"
                    "      data char 1 0x1\n"
                    "  m_Script string -1 0x4008001\n"
                    "    Array Array -1 0x4004001 array\n"
                    "      size int 4 0x4000001\n"
                    "      data char 1 0x4000001\n",
                    described);

        TextAsset* back = Make<TextAsset>();
        SafeBinaryRead reader(tree, kTextAssetStored, sizeof(kTextAssetStored));
        back->VirtualRedirectTransfer(reader);
        CHECK(!reader.HasError());
        CHECK_EQUAL(std::string(kTextAssetContent, sizeof(kTextAssetContent)), Content(*back));
    }

    TEST_FIXTURE(TextAssetFixture, Remap_FindsNoReferences)
    {
        struct CountingFunctor : GenerateIDFunctor
        {
            int calls = 0;
            int GenerateInstanceID(int id, uint32_t) override { return ++calls, id; }
        } functor;
        TextAsset* asset = Make<TextAsset>();
        asset->SetText("text");
        RemapPPtrTransfer remap(kTransferNone, true);
        remap.SetGenerateIDFunctor(&functor);
        asset->VirtualRedirectTransfer(remap);
        CHECK_EQUAL(0, functor.calls);
        CHECK_EQUAL(std::string("text"), Content(*asset));
    }
}
