#include <cstddef>
#include <cstdint>
#include <vector>

#include "External/CityHash/CityHash.h"
#include "Runtime/Testing/Testing.h"

namespace
{
const uint64_t k0 = 0xc3a5c85c97cb3127ull;
const uint64_t k2 = 0x9ae16a3b2f90404full;

// The reference message of every length: byte i is (167 i + 13) XOR (i / 256).
std::vector<char> ReferenceMessage(size_t length)
{
    std::vector<char> data(length);
    for (size_t i = 0; i < length; ++i)
        data[i] = static_cast<char>(static_cast<uint8_t>((i * 167 + 13) ^ (i >> 8)));
    return data;
}

const uint64_t kSeed0 = 0x0123456789abcdefull;
const uint64_t kSeed1 = 0xfedcba9876543210ull;

// Values of an independent CityHash 1.1 implementation for the reference
// message: length, CityHash64, CityHash64WithSeed(kSeed0) and
// CityHash64WithSeeds(kSeed0, kSeed1). Every length up to 130 covers each
// length class and every tail of the 64-byte loop; the longer ones run it
// over many chunks.
const uint64_t kReferenceValues[][4] = {
    {0, 0x9ae16a3b2f90404full, 0x9f48347ecc763bbaull, 0xcb0b0ef713007cf7ull},
    {1, 0x8aa334f91c5bc106ull, 0xd626a192d04fc7cdull, 0x07383927e225a5c3ull},
    {2, 0xddcf873d024ed0c5ull, 0x5ee9e52adaeb4bd5ull, 0x547d2a931e7da781ull},
    {3, 0xf9b7aa01c03550eaull, 0xd145e3b4f459f351ull, 0x169ae7293e52bdd2ull},
    {4, 0xd8d503003c461469ull, 0x8d17e43970092d7eull, 0x680515216e6a8095ull},
    {5, 0x16ff9538420ed51full, 0x0272fbef51f5c780ull, 0x4752b65eb3010beaull},
    {6, 0x8024d1e71dfb4cf1ull, 0xd580cca65c9e9ff3ull, 0x149ae4bbb05710c5ull},
    {7, 0x09152394440cacf1ull, 0x09ef9dfb0600af4cull, 0x5e556f7ad1beaf56ull},
    {8, 0xddbab18b55be8b4cull, 0x481a013e70c04970ull, 0xd422224e0dc2f193ull},
    {9, 0xfe326ef139382fc3ull, 0x84e5c55736962b27ull, 0xb9d006ef9ff9ef28ull},
    {10, 0x8b59c3857143a761ull, 0xf5cfc83b7397d561ull, 0x553f477662b67a9cull},
    {11, 0x3bc4cc9ce66dd6a6ull, 0xbc9b2edcb62be9f4ull, 0x5cb8cfc8e2d50976ull},
    {12, 0xbc577c5248046a15ull, 0xae0b1b9c6b7a0803ull, 0x10b5428bc9619193ull},
    {13, 0xa6924f769a8a570eull, 0xea5b3d23b4179461ull, 0xb4b20e23d81ad81dull},
    {14, 0xe229f4f4f96745b3ull, 0x3fbe70d73c5fa8baull, 0x4ffe39641d106f1aull},
    {15, 0xad3335605252f371ull, 0x3095a9ca2ddbf503ull, 0x4f6058d3d3ef286bull},
    {16, 0x4324066fc066958aull, 0xc30ef22943cd8284ull, 0x0f56b40170f22efaull},
    {17, 0x420fcc07532fff82ull, 0x9c035b3df0afd548ull, 0x674adfb15a832b08ull},
    {18, 0xccc63955b43f0ddfull, 0x80a4ead9923b0026ull, 0x71b6bdf8e53e70aaull},
    {19, 0x0aa8a176e2e39dcaull, 0xcd70a0bfff2fee57ull, 0x2b94311dd8298f3aull},
    {20, 0x4a416c942bf13457ull, 0xb8e4900efa64d0e5ull, 0x96113ed35a82c124ull},
    {21, 0x8c4282ad23252ab3ull, 0x31d88c7d7811c2afull, 0x059a73a9489fead9ull},
    {22, 0x6d0282202a9d98dbull, 0x4ebc95e7b01b0843ull, 0x7850a12525ed14b6ull},
    {23, 0xcca9010704456b16ull, 0x90b3ae691d3e93c9ull, 0xcfdc49e5e00ec6afull},
    {24, 0xf23380094952df45ull, 0x58736ed173054088ull, 0xa13fbd3db8056232ull},
    {25, 0x02f51fb97435dfc3ull, 0x9f95881db30b7595ull, 0x35aec22cd25f41ccull},
    {26, 0x051a3420caeba489ull, 0xf5b1966eba5662aeull, 0x1a08c87ec36a3cf2ull},
    {27, 0x19b55fb9d1dc61daull, 0xcc49555cffe08515ull, 0xdcbea265b3e63a2cull},
    {28, 0x5d1cc7fb060a7e36ull, 0x0802726276c490b8ull, 0x394cefac15789484ull},
    {29, 0x82e0447283022808ull, 0x45c1d158af94a092ull, 0xe1dde602631466dfull},
    {30, 0xcf34a991d8976d22ull, 0x6f285b5d359c4a51ull, 0x5ad68144f3f66961ull},
    {31, 0xba034dd97c2d8a80ull, 0xce7923fb4cc3bba3ull, 0x23b33f9a43f4aab8ull},
    {32, 0xdbed531991fec30full, 0x283b842500792e97ull, 0x31139954de741d32ull},
    {33, 0xef6681fd6db64305ull, 0xffaa76d3bc01762full, 0x6551b2a415091270ull},
    {34, 0x68c26e4143d1fb36ull, 0xe36c359ef69775fdull, 0xc546035b5f4938faull},
    {35, 0x5c456759a44935c5ull, 0x83b721891062feccull, 0xb4353c9ad0d421b1ull},
    {36, 0xdc78c6620274feb5ull, 0xd0a01846c7590181ull, 0xfb00b695741cbc8aull},
    {37, 0xd106a1110242390bull, 0x37e94cf8abf8d67dull, 0x362b1e36bb7818baull},
    {38, 0xb42d9536006a68aaull, 0x9c497d08401092d6ull, 0xeeb5cd62386fed7eull},
    {39, 0xf56bf5b333adba58ull, 0xe236db74da89a017ull, 0xbd450bfefe173296ull},
    {40, 0x28518570f5270240ull, 0x625b9dac7f4efd83ull, 0x58b9b2b1951b3660ull},
    {41, 0xbbf53224c552efdbull, 0x9f08f2691ac68fd7ull, 0xfb500ba5d3385d2full},
    {42, 0x5687e4ea062c40a1ull, 0xe6a03cb2196ac53aull, 0xac315ec8fafb1109ull},
    {43, 0x86613bd09186ce99ull, 0x38ee408b82ab2155ull, 0x3df56bbb6e5de40eull},
    {44, 0xacdc87a7d8927e25ull, 0x190529f64efbb65dull, 0xb3240d29d01657eaull},
    {45, 0xb965b5d1ed83ca5bull, 0x9c8dcd3b9b481a61ull, 0xa486de921886f5e2ull},
    {46, 0xfc6f7209680f908eull, 0x6de7f14d92ee45d7ull, 0x330e92fabfc31405ull},
    {47, 0xbb1feb992e8ac8dcull, 0x6201710640c91a40ull, 0x40cb352961abc75dull},
    {48, 0x198ad6be1eb77b5dull, 0x494cd66bda00f91eull, 0xf6befa3e04a4dcc1ull},
    {49, 0x83f10f36c4e9d0beull, 0x68fd9bb9f7974092ull, 0x7437923e853b595bull},
    {50, 0xb634fa91d3e51361ull, 0x6546b39cdd9a1038ull, 0x2eb91f2b339d5adbull},
    {51, 0xb39f4d05af9b242dull, 0x4d62df96e035f0e5ull, 0x0aa0b0064721bf4full},
    {52, 0xbdb7d1ce9b480e43ull, 0x29404ad6ea65bb69ull, 0x20c18ecd349d1465ull},
    {53, 0x10840e4e581da359ull, 0x52cfcd40d6a6711dull, 0x8cd47bb89a4cf811ull},
    {54, 0x377e0e8a185cbaebull, 0xee1f1bf105273e1cull, 0xb92d5cfa1a4ecf28ull},
    {55, 0xebb46a445d903a46ull, 0x80c7f50e79465cc7ull, 0xfbfcf874110f8106ull},
    {56, 0xd6300ca4d84def4eull, 0x6a59691c65b99e83ull, 0xf242feeceec938a4ull},
    {57, 0xaced03df18dfa346ull, 0x15abf5c49d148d2aull, 0xc2f44381e1462d9full},
    {58, 0xfd45fc7bcbf4d738ull, 0x4161c19c6a3d73c2ull, 0xf1ff35df861f1f6aull},
    {59, 0x54559b67e0677b1aull, 0xad79b251863cae8aull, 0x25be5748edc23fd3ull},
    {60, 0x4fa5547b6841c6b9ull, 0x6a6ec2e7363a43abull, 0x762367de5ae20b46ull},
    {61, 0x600ce684091846d6ull, 0xb5e92481482f2f38ull, 0xef20d5b6fafab088ull},
    {62, 0xdcd0ccb79f435239ull, 0xc4ebcf3172f361b8ull, 0xaa4eb572676d0f4eull},
    {63, 0x9d5b440b4e0512d2ull, 0xfbbca5d4af89f3c6ull, 0xb647f5e51305201cull},
    {64, 0xc1668251ccfeb6adull, 0xc4423f241c5817d3ull, 0x2eaade8ed9bd77fcull},
    {65, 0x95fa9a515aa626a0ull, 0x9d07bf4455673a4eull, 0xd648097d85aa21d7ull},
    {66, 0x2e5951d547125f8bull, 0x28d652119df4a3eaull, 0xffd80be6603f4afdull},
    {67, 0xfdec9417d42c0947ull, 0x4cd669eb285652dfull, 0x27e9e849dcea5e08ull},
    {68, 0x31566a3dcd6d6260ull, 0xe17f87e3283e43faull, 0x4a0ceeb16a3111dcull},
    {69, 0x373d760d05d87d2dull, 0xc8881543fa4fc02full, 0x4a00d0b2f74dbacfull},
    {70, 0xc65861a64d7b88a8ull, 0x53d4ce32bb8e2f0full, 0x9ca8f6a079b8aff5ull},
    {71, 0x5e2c9a9f54ca76a4ull, 0x06136aa7d516f47full, 0xcf3c1d61c07b3aeaull},
    {72, 0x20be0841e64c502dull, 0xccf538e8daaeac40ull, 0x77dc90f54b0af2daull},
    {73, 0x82ef913890527398ull, 0x7e25bd6b4d3a6344ull, 0x4db5382690df05e7ull},
    {74, 0xced4ecd10a95265cull, 0xc3edc49c639946e7ull, 0xf4197e98be8c85caull},
    {75, 0x643620f8deefe8fcull, 0x62dcc02d2fe36789ull, 0xc26f2178d8933bd4ull},
    {76, 0x15b48ed58541eee3ull, 0xf6251f6c45e4a4b0ull, 0xc79eeeda5dace7e7ull},
    {77, 0xa19506e46baa98ffull, 0xefb7fc573a99d06bull, 0x2b3201724122194eull},
    {78, 0x0ccdbc50e6d74f7eull, 0x8a7f3090a9a71d3full, 0x607a1c9d5a975a5aull},
    {79, 0xf0ffbe4fe52c2704ull, 0x6a138f129fa62ec7ull, 0x2134991e12a2a407ull},
    {80, 0x34d20553dec5fa4full, 0x54a4a09514402f3aull, 0x73ba2b1ddb198febull},
    {81, 0x78b59262bff75b1dull, 0x1feada9a2e702b8eull, 0xb45b66528c147271ull},
    {82, 0x0afc0a84c97c9672ull, 0xa65c5af5b930d916ull, 0xb5b0e078689fc6e3ull},
    {83, 0xa4b27bfe2fc95290ull, 0x2cc8d9a77ff7716aull, 0x541e70482321f20cull},
    {84, 0x02571d1ccb3735b3ull, 0x0930131b2bac1721ull, 0x7a65d2d6cdaf067aull},
    {85, 0x3f3560f235c366beull, 0x520d358e038d345full, 0x762f20a4a52da5e3ull},
    {86, 0x4e37cbfaa0eabf99ull, 0xa73c75f7937c6f3aull, 0xe5f8af73b4edcfe6ull},
    {87, 0x1639de7007fafe65ull, 0x57a193d617122bcbull, 0xce14ec75c4461796ull},
    {88, 0xa2510e15426214ccull, 0xfd9f7589a55c9e27ull, 0x324d37f35fd56babull},
    {89, 0x94fe202509c92d5bull, 0xdcd1a9bfdb5841bcull, 0x8233d1a532cb20b6ull},
    {90, 0x9967c58994552b28ull, 0xf38501958738e208ull, 0x001cef3a5e32f010ull},
    {91, 0xaa0bc7d597a831f0ull, 0xa9300b472a0803ffull, 0x97fdebd267b58745ull},
    {92, 0xe128c5b5655f13b2ull, 0xfd8c57336b295160ull, 0x848fd94c77199927ull},
    {93, 0x83818d99eac17982ull, 0x49444fa71434d814ull, 0xc57796492f19ff86ull},
    {94, 0x539b1c0c8f936929ull, 0x4f10f1e1a4d2768full, 0x1473a8207bbc43adull},
    {95, 0x1e336bb2f4f3add5ull, 0x4594430c215d51eaull, 0xc36d85511fadf269ull},
    {96, 0x013879743d87e66aull, 0x03a90918b30bcbcbull, 0x472f9b528bf62b8aull},
    {97, 0x94e90b1fb67bb062ull, 0xdcf5c672d78f3621ull, 0x46f18d69121ab40cull},
    {98, 0x80eec656239e5b17ull, 0xbe197de42f25fe3eull, 0x85364fdf330841b2ull},
    {99, 0x2130ef2dd7d2310dull, 0x905fbb614b7e011bull, 0x47ae256c26769cf9ull},
    {100, 0xc3e8dc7263abed79ull, 0xa1ba48f300effcfeull, 0xea6a52b0c1b0e98dull},
    {101, 0xd513b2f96b5eb9b5ull, 0xe41b65bcb4175364ull, 0xa828ba2ed4baaa34ull},
    {102, 0xe48b59d80adc968dull, 0x00aa71223fa57bf8ull, 0xeb029327875c7848ull},
    {103, 0x4099482ac0706cafull, 0x55fdfeeb559e70a4ull, 0xbac6fdd384765607ull},
    {104, 0x9aeaffb623f9a804ull, 0xd090ef2088155402ull, 0x2987056f947e8de4ull},
    {105, 0x09ec95c756557959ull, 0xff2c3003d548a4a2ull, 0x10b15053d9aaff0bull},
    {106, 0x77d38ec55c33ee10ull, 0xb433fbc5c63ab2b9ull, 0x021ccba1f67ea76dull},
    {107, 0x16d0a52aceb96b86ull, 0x7083de8adde33e5dull, 0x9588a57377b2d0efull},
    {108, 0xc5313a591e63ba71ull, 0x677ea809a680882dull, 0xa4c8d6f73c9416e1ull},
    {109, 0xf6fae93b99da602cull, 0x47746ef6ebd358a0ull, 0x4d662a2a3f69672dull},
    {110, 0x28ceaa3a0aeeb742ull, 0x9da619821fae68adull, 0x04a92893b2a91c20ull},
    {111, 0x507eb95750bc4ff8ull, 0x0c899c0bfa170829ull, 0x64946e44b964d6cfull},
    {112, 0xc60935e9c24c68b5ull, 0x98d0fe42fe4a9b65ull, 0xc40d5fc7c55f65acull},
    {113, 0x67a09111c958a8d2ull, 0x68106d12dbf3aa3aull, 0x7ec9c38b453693b0ull},
    {114, 0x912c3bd8821e460cull, 0xa641bfdacf795309ull, 0xfe52d60dac00df5dull},
    {115, 0xc002825b872b5929ull, 0x407cf88d9ecd2e36ull, 0xaeffc09f360f95e9ull},
    {116, 0x2eb8e1ecc3e1f11bull, 0x0f12fe7581f61bddull, 0xd09ce8f8926e0b55ull},
    {117, 0x765db8e2e248d0e9ull, 0xb8a58abb64bb607dull, 0x496156f0e68dc11bull},
    {118, 0x0c99e8f66c2f9dd7ull, 0x74bc02ac03564292ull, 0x21274ee7a371f48cull},
    {119, 0xb3bcbda1b26c4b2dull, 0x5fe905f92f349c57ull, 0xe52ec7f696bbd5e0ull},
    {120, 0xc17f9621a2578e05ull, 0x06b040619e0b8cb1ull, 0xfc2ef4e610c2c8b2ull},
    {121, 0xa0cd41533dd757aaull, 0x9c715178acf67982ull, 0x5fdc8597dcec8c78ull},
    {122, 0x47b074b6fc6f4c33ull, 0x24bd215e20a2faacull, 0xe92abb43ec56ce20ull},
    {123, 0xea592ae84eb44796ull, 0x8fd52eee926cf242ull, 0x487c87534038e5a2ull},
    {124, 0x005aa2bc777de8bbull, 0x776069d3a675d462ull, 0xd2bbf1e466f14366ull},
    {125, 0x1e4f478621e0ca91ull, 0xbdab2a9050fd3f6dull, 0xd47fd5fcd70e864dull},
    {126, 0x7f5dfd70861d385eull, 0xe357a1f0c3198f07ull, 0xcff8cd09c6597238ull},
    {127, 0x4808959804a69558ull, 0x6d3cbdcc7cf28e36ull, 0xd819a09f69b5b2afull},
    {128, 0x7bd923949706f676ull, 0x80fa0bd2cebe3a2aull, 0xad3448bfcf9ac396ull},
    {129, 0xad38bff700f26c4dull, 0x5f1a1a7bf5ad29a3ull, 0xab4e276ce5292578ull},
    {130, 0xdfcc88f31593b72cull, 0x649fee06b4511470ull, 0xf4d66fe04815645bull},
    {191, 0x2a67db904c8862ebull, 0x2702ba5774e5c741ull, 0x4c319a973590cf23ull},
    {192, 0x1ea481088752c253ull, 0xffe950efd0caea66ull, 0xf0d8256439097b3cull},
    {193, 0xfc8660c93ee482dfull, 0x50dabab8ed0e7145ull, 0x95995cd826b02606ull},
    {255, 0x2fd0d89b07184828ull, 0x3233cec7338d3f4aull, 0x03f8c74a6f8a987full},
    {256, 0x84a149df6ee134daull, 0x440fe2cae676525cull, 0x3f79779304f07f08ull},
    {257, 0x8549459425a1eb4eull, 0x0c46b7d810e6d567ull, 0xce02ace55f143da1ull},
    {383, 0xb1af798ad95170f1ull, 0x7f57576ed60838faull, 0x52427655fa27356dull},
    {384, 0x413c3f0ddee47efdull, 0x583c3917223f5d16ull, 0x3cb516cb1e4262cbull},
    {1000, 0x2b6718ba6485b67full, 0xc6de70a24ca20a5aull, 0xad16dbdb03d5e092ull},
    {1024, 0x1392a32cc34b74dcull, 0x471acd8f298bed6aull, 0x5f99c7c942ad4e0full},
    {4096, 0x77c8c55adbafdb6aull, 0x25a90d9ec64296abull, 0x2f552ecb1a922411ull},
    {10007, 0xfcb04762540bbefaull, 0x63ca9d1e2d8ebfa2ull, 0x1c5fea9aaca2931aull},
};
} // namespace

UNIT_TEST_SUITE(CityHash)
{
    TEST(EmptyInput_GivesPublishedValues)
    {
        CHECK_EQUAL(k2, CityHash64("", 0));
        CHECK_EQUAL(0x75106db890237a4aull, CityHash64WithSeed("", 0, 1234567));
        CHECK_EQUAL(0x3feac5f636039766ull, CityHash64WithSeeds("", 0, 1234567, k0));
    }

    TEST(ReferenceMessages_GiveIndependentImplementationsValues)
    {
        for (const uint64_t* expected : kReferenceValues)
        {
            const size_t length = static_cast<size_t>(expected[0]);
            const std::vector<char> data = ReferenceMessage(length);
            const uint64_t actual[4] = {expected[0], CityHash64(data.data(), length),
                                        CityHash64WithSeed(data.data(), length, kSeed0),
                                        CityHash64WithSeeds(data.data(), length, kSeed0, kSeed1)};
            // The length leads each row, so a failure names the message.
            CHECK_ARRAY_EQUAL(expected, actual, 4);
        }
    }

    // Every length class (0, 1-3, 4-7, 8-16, 17-32, 33-64, longer with one
    // and several 64-byte chunks) reads every byte of its input and none
    // beyond it.
    PARAMETRIC_TEST_SOURCE(EveryByteCounts_AndNothingPastTheEnd, (int))
    {
        const int lengths[] = {1, 3, 4, 7, 8, 16, 17, 32, 33, 64, 65, 127, 128, 129, 1000};
        for (int length : lengths)
            testCase.WithValues(length);
    }
    PARAMETRIC_TEST(EveryByteCounts_AndNothingPastTheEnd, (int length))
    {
        std::vector<char> data(static_cast<size_t>(length) + 8);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>(i * 13 + 5);
        const size_t n = static_cast<size_t>(length);
        const uint64_t base = CityHash64(data.data(), n);
        const uint64_t seeded = CityHash64WithSeed(data.data(), n, 42);
        CHECK(base != seeded);
        CHECK(base != CityHash64(data.data(), n - 1));
        for (size_t i = 0; i < n; ++i)
        {
            data[i] ^= 0x40;
            CHECK(base != CityHash64(data.data(), n));
            data[i] ^= 0x40;
        }
        data[n] ^= 0x40;
        CHECK_EQUAL(base, CityHash64(data.data(), n));
    }
}
