#include "Runtime/Serialize/PreloadData.h"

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
// "p", references 0x11223344 and -2, and the bundle "ab", stored with
// instance IDs (no file-local identifiers): every field, its count, its
// padding, in file order.
const uint8_t kPreloadStoredLittleEndian[] = {
    0x01, 0x00, 0x00, 0x00, 'p',  0x00, 0x00, 0x00, // m_Name: length, "p", padding
    0x02, 0x00, 0x00, 0x00,                         // m_Assets: count
    0x44, 0x33, 0x22, 0x11,                         //   m_FileID
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //   m_PathID
    0xfe, 0xff, 0xff, 0xff,                         //   m_FileID
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //   m_PathID
    0x01, 0x00, 0x00, 0x00,                         // m_Dependencies: count
    0x02, 0x00, 0x00, 0x00, 'a',  'b',  0x00, 0x00, //   length, "ab", padding
};
const uint8_t kPreloadStoredBigEndian[] = {
    0x00, 0x00, 0x00, 0x01, 'p',  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x11, 0x22, 0x33, 0x44,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xfe, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 'a',  'b',  0x00, 0x00,
};
static_assert(sizeof(kPreloadStoredLittleEndian) == sizeof(kPreloadStoredBigEndian), "one record in two orders");

const int kPreloadFirstAsset = 0x11223344;
const int kPreloadSecondAsset = -2;

struct PreloadDataFixture : ObjectTestFixture
{
    PreloadData* MakeFilled()
    {
        PreloadData* preload = Make<PreloadData>();
        preload->SetName("p");
        preload->m_Assets.push_back(PPtr<Object>(kPreloadFirstAsset));
        preload->m_Assets.push_back(PPtr<Object>(kPreloadSecondAsset));
        preload->m_Dependencies.emplace_back();
        preload->m_Dependencies.back() = "ab";
        return preload;
    }

    void CheckFilled(const PreloadData& preload)
    {
        CHECK_EQUAL("p", std::string(preload.GetName()));
        CHECK_EQUAL(2u, preload.m_Assets.size());
        if (preload.m_Assets.size() == 2)
        {
            CHECK_EQUAL(kPreloadFirstAsset, preload.m_Assets[0].GetInstanceID());
            CHECK_EQUAL(kPreloadSecondAsset, preload.m_Assets[1].GetInstanceID());
        }
        CHECK_EQUAL(1u, preload.m_Dependencies.size());
        if (preload.m_Dependencies.size() == 1)
            CHECK_EQUAL("ab", std::string(preload.m_Dependencies[0].c_str()));
    }
};

struct CountingRemapFunctor : GenerateIDFunctor
{
    int calls = 0;
    int GenerateInstanceID(int oldInstanceID, uint32_t) override
    {
        ++calls;
        return oldInstanceID + 1000;
    }
};
} // namespace

UNIT_TEST_SUITE(PreloadData)
{
    TEST_FIXTURE(PreloadDataFixture, Write_StoresEveryFieldInOrderWithItsPadding)
    {
        dynamic_array<uint8_t> bytes(kMemTest);
        StreamedBinaryWrite<false> writer(bytes);
        MakeFilled()->VirtualRedirectTransfer(writer);
        writer.CompleteWriting();
        CHECK_EQUAL(sizeof(kPreloadStoredLittleEndian), bytes.size());
        CHECK(bytes.size() == sizeof(kPreloadStoredLittleEndian) &&
              memcmp(bytes.data(), kPreloadStoredLittleEndian, bytes.size()) == 0);
    }

    TEST_FIXTURE(PreloadDataFixture, Read_TakesTheStoredFormInBothByteOrders)
    {
        PreloadData* native = Make<PreloadData>();
        StreamedBinaryRead<false> reader(kPreloadStoredLittleEndian, sizeof(kPreloadStoredLittleEndian));
        native->VirtualRedirectTransfer(reader);
        CheckFilled(*native);

        PreloadData* swapped = Make<PreloadData>();
        StreamedBinaryRead<true> swappedReader(kPreloadStoredBigEndian, sizeof(kPreloadStoredBigEndian));
        swapped->VirtualRedirectTransfer(swappedReader);
        CheckFilled(*swapped);
    }

    TEST_FIXTURE(PreloadDataFixture, TypeTree_NamesTheFieldsAndAlignsAfterEachArray)
    {
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        Make<PreloadData>()->VirtualRedirectTransfer(generator);
        const std::string described = DescribeTypeTreeForTests(tree);
        // 0x4000: aligned after; 0x8000: something below aligns; 0x1, the
        // hidden characters of a string, reaches their children.
        CHECK_EQUAL("Base PreloadData -1 0x8000\n"
                    "  m_Name string -1 0x8001\n"
                    "    Array Array -1 0x4001 array\n"
                    "      size int 4 0x1\n"
                    "      data char 1 0x1\n"
                    "  m_Assets vector -1 0xc000\n"
                    "    Array Array -1 0x4000 array\n"
                    "      size int 4 0\n"
                    "      data PPtr<Object> 12 0\n"
                    "        m_FileID int 4 0x1\n"
                    "        m_PathID SInt64 8 0x1\n"
                    "  m_Dependencies vector -1 0xc000\n"
                    "    Array Array -1 0xc000 array\n"
                    "      size int 4 0\n"
                    "      data string -1 0x8000\n"
                    "        Array Array -1 0x4001 array\n"
                    "          size int 4 0x1\n"
                    "          data char 1 0x1\n",
                    described);
    }

    TEST_FIXTURE(PreloadDataFixture, SafeRead_FindsTheFieldsThroughTheStoredTree)
    {
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        Make<PreloadData>()->VirtualRedirectTransfer(generator);

        PreloadData* back = Make<PreloadData>();
        SafeBinaryRead reader(tree, kPreloadStoredLittleEndian, sizeof(kPreloadStoredLittleEndian));
        back->VirtualRedirectTransfer(reader);
        CHECK(!reader.HasError());
        CheckFilled(*back);
    }

    TEST_FIXTURE(PreloadDataFixture, Remap_VisitsOnlyTheListedReferences)
    {
        PreloadData* preload = MakeFilled();
        CountingRemapFunctor functor;
        RemapPPtrTransfer remap(kTransferNone, true);
        remap.SetGenerateIDFunctor(&functor);
        preload->VirtualRedirectTransfer(remap);
        CHECK_EQUAL(2, functor.calls);
        CHECK_EQUAL(kPreloadFirstAsset + 1000, preload->m_Assets[0].GetInstanceID());
        CHECK_EQUAL(kPreloadSecondAsset + 1000, preload->m_Assets[1].GetInstanceID());
        CHECK_EQUAL("p", std::string(preload->GetName()));

        // Without write-back the references are only visited.
        RemapPPtrTransfer visit(kTransferNone, false);
        visit.SetGenerateIDFunctor(&functor);
        preload->VirtualRedirectTransfer(visit);
        CHECK_EQUAL(4, functor.calls);
        CHECK_EQUAL(kPreloadFirstAsset + 1000, preload->m_Assets[0].GetInstanceID());
    }
}
