#include <cstddef>
#include <cstdint>
#include <vector>

#include "External/SpookyHash/SpookyV2.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// The reference message of every length: byte i is (167 i + 13) XOR (i / 256).
std::vector<uint8_t> SpookyReferenceMessage(size_t length)
{
    std::vector<uint8_t> data(length);
    for (size_t i = 0; i < length; ++i)
        data[i] = static_cast<uint8_t>((i * 167 + 13) ^ (i >> 8));
    return data;
}

const uint64_t kSpookySeed1 = 0x0123456789abcdefull;
const uint64_t kSpookySeed2 = 0xfedcba9876543210ull;

// Values of an independent SpookyHash V2 implementation for the reference
// message: length, then both halves of Hash128 with the seeds 0 and 0, then
// both halves with kSpookySeed1 and kSpookySeed2. The lengths up to 130 cover the short
// form with every remainder; 191 to 10007 cover the switch to the long form
// at 192 bytes and every kind of partial 96-byte block.
const uint64_t kSpookyReferenceValues[][5] = {
    {0, 0x232706fc6bf50919ull, 0x8b72ee65b4e851c7ull, 0x9650bc819f542799ull, 0xf0d126948b81e07full},
    {1, 0xc6cb2486ab301781ull, 0xd4777a979d3e47e9ull, 0x882821ed67442336ull, 0xe0055ad59db7a1c6ull},
    {2, 0x633d4709b6be4369ull, 0xd3040f6af339797aull, 0xd75bca8c7f3f4818ull, 0x1a916cc44b670963ull},
    {3, 0xa9d0c782539985e6ull, 0xffc9d463254d852dull, 0x026e7209ddc4bc07ull, 0x1ae23faafc052f84ull},
    {4, 0x28661007fa095787ull, 0x15201442143fa328ull, 0x30c810098dca1410ull, 0xe8b32292df413259ull},
    {5, 0x7a3b80322940a587ull, 0xe13e7bf43490cd60ull, 0x95c514e50571af88ull, 0xff60c74736cb2d12ull},
    {6, 0x2a9b09ab7f45c7efull, 0x9a848e1df0730d70ull, 0xc9d49d7e33e48cacull, 0x8e9caeb058efd26full},
    {7, 0x5945bc2b5415f146ull, 0x598452169d9dfde7ull, 0xfe4bf6c38c6ce36full, 0x96d5d6dd541fd6f7ull},
    {8, 0x7c0e1bc19e0db36eull, 0x1fdf2ac71067ee53ull, 0x2a5d37b96f5d0f42ull, 0x88ce722a80228eceull},
    {9, 0x3f021b8ab2304bd0ull, 0xe222a07581ee7010ull, 0xad4756d07820cbecull, 0xba841a31dbbfc61eull},
    {10, 0x6e1bdaaf05b19ed6ull, 0x7c2fc8f2040fc072ull, 0x6149accc3b682003ull, 0x4c4cfd7acf4eae7cull},
    {11, 0x012d71208459e471ull, 0xda10d613b7857433ull, 0xadb00203d16e2292ull, 0x35082e17fffb65f8ull},
    {12, 0xbbb3cb15e5a196bcull, 0xe8145d9fdbceb766ull, 0xb6cf30ce8e4f0ad4ull, 0x6e6e047a82e1d960ull},
    {13, 0xc9db0b03a2f77032ull, 0x5ae893f37a3e1d1cull, 0xa296ec89fcee0e5bull, 0xfa76fa7df047ba3eull},
    {14, 0xbe54a26e242677a5ull, 0x66e62882b53b4e6cull, 0x5a43f6e488db6198ull, 0x683968995fb2a1fdull},
    {15, 0x51e5f5026d8b5b03ull, 0xd21bdb0bed694786ull, 0x65f511f1aaa4faafull, 0x00b386bab09bf477ull},
    {16, 0xd01e66243b6b4f1eull, 0xb3b1ea387651cd88ull, 0x82b159653c661d19ull, 0x5ef9b7fd3561af39ull},
    {17, 0x29458acc24c50cf1ull, 0x9cc2c6db0dce13bcull, 0xf1e30e44afe2222aull, 0x3f619985228088d1ull},
    {18, 0x5b322690662812cbull, 0x976c0299de876b5aull, 0xa4dc40710ce905dcull, 0x33e904b6323c36dfull},
    {19, 0x044040298442989cull, 0xf85dfd3e5ee32c04ull, 0x22196b24e08cf201ull, 0x97d1acaf3e1dee98ull},
    {20, 0x47b324afe1d852a0ull, 0x534de76ffd492dbcull, 0x770f53d9f21f8e61ull, 0x7aa3cd7a962336d2ull},
    {21, 0x2d10142789f076bdull, 0x5f5809e86a88a159ull, 0x140b10d2ca4935f5ull, 0x980291d3142f514bull},
    {22, 0x927df6744bf74466ull, 0xb6f1f1e0a5ceba11ull, 0x35e83e86403e7f8eull, 0x70520d94b02725c8ull},
    {23, 0xaa3e4b53cc59b7acull, 0x1e06f779c19e5440ull, 0x10b43af72f31f818ull, 0x772d0951555b78c6ull},
    {24, 0x180a3e83225b024full, 0x12840110c00d0076ull, 0x96852430136e854full, 0x434f22655cdb7af7ull},
    {25, 0xbe32e5b01724bfedull, 0x401717451f955ff6ull, 0x9a3ca3a710081b05ull, 0xa34f97fba2cba7eeull},
    {26, 0xad723dd33afbbd70ull, 0x32e23fbc793aa920ull, 0x4c0effb313045a32ull, 0x3a25f757db3cc759ull},
    {27, 0x28b3ce3c6d5a35aaull, 0x325d2c525717d1ffull, 0x9a91d0cf6e5c2d9cull, 0x7d42eb6a8e5b2a6dull},
    {28, 0xf44feb542e301353ull, 0xd3719c23e2b18aa1ull, 0x681e4d90c10e911bull, 0x202efdf9a05e9b0dull},
    {29, 0xb5be3d1052ba5098ull, 0x8541e96178f64d81ull, 0x602ca6d3b2111528ull, 0x8172b747121328d4ull},
    {30, 0xe06cec0d0e52e4edull, 0x17e636bf1b170c96ull, 0x7f8e7b2a0cebe5e9ull, 0x115b155174de230aull},
    {31, 0x1be04679a1ae3e13ull, 0x0f3386b25c6b636eull, 0xcc1284f7b1fd6209ull, 0xcc1a270165e6e874ull},
    {32, 0x39117dc6d6c8980dull, 0x1d041f3dc04e1765ull, 0x1020b9071342977dull, 0xb8700834d73d3434ull},
    {33, 0x4d5851e1548d571cull, 0x796d730b06e969a4ull, 0x6962650f7237ca7cull, 0xf0dc98f8b19405bbull},
    {34, 0x893b34e92a39c267ull, 0x486a8fa5957064d1ull, 0x2e1ba2669831a974ull, 0x1e05bdc51845bdeaull},
    {35, 0x46991040874786adull, 0x3da61b0bc5eca177ull, 0xf87bc71b964a0efaull, 0xccca104a25d78480ull},
    {36, 0x56bde8d071137d4cull, 0x7847c7534223a9dfull, 0x9c1554a3321ffdf0ull, 0x66175dc407663d8aull},
    {37, 0x5384f4e9e2b85cafull, 0xb66423ce91bf05d3ull, 0xca48454b408c6222ull, 0x26d2b39e9878ef75ull},
    {38, 0xf9b4b66b913e0499ull, 0x86f4e04d2731bae9ull, 0xc6b63e0e0486a5c7ull, 0xb59f0ca150c89dd5ull},
    {39, 0x7972dda66eb006aeull, 0x42298852fea31857ull, 0xb543586fe117b41aull, 0x4635516c606bbbd8ull},
    {40, 0x8f0d000f7f6c9c7bull, 0x6e0141f22f20e42cull, 0x87e238a964f2fc71ull, 0x1d21f5d26c79b07cull},
    {41, 0xab9fe3128634ddfaull, 0x912c9f2d4b70d871ull, 0xbec26f6c422ea753ull, 0xb9fd8ab38c82f12bull},
    {42, 0xf380e4170b2d89ebull, 0xa00bb30e20f0082dull, 0x1d4826a4c86b59a7ull, 0xc75aebe4610d13e2ull},
    {43, 0xdf9ed900c9b4f4dfull, 0x417b3daf56bbfad4ull, 0xa64dbed68fa71c66ull, 0x6e1a364e682b508dull},
    {44, 0x1411857a259516e4ull, 0x5eb227b26d296088ull, 0x0b573e07e235d35cull, 0xfaddb08fa331d249ull},
    {45, 0x84091c544bb1cd51ull, 0xe2b9dccf8a62f22full, 0x9a56729c7cd6e03full, 0x10145b4783b55e8bull},
    {46, 0xc6ba25e2ea54f7b7ull, 0xc94981e94e81bbd8ull, 0x4cab9720972323d4ull, 0x838d61eb3a40f0f3ull},
    {47, 0x72ae0b988250842eull, 0x9d747472a9e36c21ull, 0x47e3a7e304137acdull, 0xec213b7d3831f460ull},
    {48, 0x0b2a83ed46d239cfull, 0x7c051c3450b32582ull, 0x795d5457f17e9192ull, 0x23ebe57d53ef9062ull},
    {49, 0xd199d53f16485770ull, 0x2dc75d3e8c175debull, 0xcc3cefcf99bc111cull, 0x9b922ea804272840ull},
    {50, 0x17ca85c0a0be3276ull, 0x05768f2ca1d3f82aull, 0x5b0e1f7c5ffddf56ull, 0x68e187e2b0fc6a23ull},
    {51, 0x1b4e69221cb80361ull, 0xddda45a482a57cd3ull, 0xba7f5bd90db797a2ull, 0xf247ea814f4bdd13ull},
    {52, 0x082c259af1a126abull, 0x6ffb9551a46a7f19ull, 0xd750d2fc092b9700ull, 0x92f91733f59e452aull},
    {53, 0x0456b63744d2fa6eull, 0x3ac643cbc864aecbull, 0x63b93fd9c6f5d00bull, 0xce2442dfb8df05a7ull},
    {54, 0x28493e963fe6af15ull, 0xc9dbdc739889eec1ull, 0x9f81742acac38524ull, 0xf72c75ea16ca9e55ull},
    {55, 0x90dfe16f4bb3e517ull, 0xb551820de9f8e5d7ull, 0x939c9d3a4999924cull, 0xeff0b86ea85ed437ull},
    {56, 0xa0571cb2dfda709eull, 0xcae84dd04f547399ull, 0xc526a3d433b5b054ull, 0x2e769d37af31b8bcull},
    {57, 0x2662eb35e88a798aull, 0xab011cd133a0bb7full, 0x3f6b00cf7063010aull, 0x5c362a6e1ba57152ull},
    {58, 0x3fb0ab521fb8ccb1ull, 0xa4896e0f453edf65ull, 0xb5920dbda4bb82baull, 0x0fcbf4e0b6ce0cf4ull},
    {59, 0x4ad85d54f384179full, 0xe7865449b4a0ed7eull, 0x336a3f48ec574cd7ull, 0x3c9c4828edbef0c2ull},
    {60, 0xeeac4b6534d2e59eull, 0xba68c4ae79bcc479ull, 0x16f477200d7e3008ull, 0x0ca45c920792af11ull},
    {61, 0x17608323710bdf6full, 0xd20127f34b3d97f4ull, 0x9c72fb1661466dd8ull, 0x67800e92b189b6dbull},
    {62, 0x8c7db36a061fcb2bull, 0xb6775a4f99782491ull, 0xda65843beda7b02bull, 0x64ea8e7bb857ae11ull},
    {63, 0x04d23949cf37d877ull, 0x925d51d9312cd655ull, 0x066816b38685f759ull, 0x04d575b5ce9db4feull},
    {64, 0x6ac05f3ef431a1cbull, 0x80a09f640d0be3dbull, 0x2b15e7e38bc4b54cull, 0xd6e68a848669e047ull},
    {65, 0xca8172410add4c13ull, 0xf755a73498f64575ull, 0x1f8dacbf18737851ull, 0x91450a77368fdca2ull},
    {66, 0x21a0bee10a81a965ull, 0x0f60ce6db1d7ff66ull, 0xbe841f9e2155c16cull, 0x45e1d449311dbf39ull},
    {67, 0x0a54c94ae2943247ull, 0xd20db4bb107aa5abull, 0xb335e5142f1502aeull, 0xcb404fd2b6e360ecull},
    {68, 0x03728c54bc44594aull, 0xca59050d7593bc56ull, 0xe689870bc8d3a437ull, 0x709141692cbe5fa9ull},
    {69, 0xbbcee38e741c2c4aull, 0xfca6432a69c3653eull, 0x36dc0e83256e0fa4ull, 0x2e7b884a4e46b8caull},
    {70, 0xbdcaa3a32cc08fbdull, 0xf58e9791ed147b44ull, 0xa851d1cc5a5364b0ull, 0x84790c2b02ff468eull},
    {71, 0x21f068934be17815ull, 0x6dfdb537cdefbc51ull, 0xdf9d30def69fc7b5ull, 0xf0e1609ad991462aull},
    {72, 0xf322473b2e4b77ffull, 0x9c74db0f5d546bc6ull, 0x20152ce60facb8ecull, 0xc9ce43aa6ad212c5ull},
    {73, 0x5f86cfbae0ef1afcull, 0x489362bf5c621a4dull, 0x4abf14dc446cb9aaull, 0x03933d207fa0895cull},
    {74, 0xb163373bb879d981ull, 0x3d22ab17f34990bdull, 0x2b4b449ab742723aull, 0x1f80dfe27fbe00c6ull},
    {75, 0x381259883fe34742ull, 0x38fb627c49d0fd55ull, 0xf6f8b41f7e1241b4ull, 0xa8c5ca62da07ef00ull},
    {76, 0x386735444e628492ull, 0x995842f859149a92ull, 0x7e159f723a989329ull, 0x82ffb4e767345fe3ull},
    {77, 0xc434ce008c7901f3ull, 0x110f9865b8c42d8full, 0xbc0a941eb78a6cbaull, 0x79f24985ca4b2e4cull},
    {78, 0xea69d0043dab4e3aull, 0x367aebae6de44881ull, 0x85b70b56e2e08d68ull, 0xbeef2321e7f912d9ull},
    {79, 0x12e75e33a08242fdull, 0x7d9bdfce7a8853a7ull, 0x609d970139842944ull, 0xab76978074212d63ull},
    {80, 0x1c210797a0c36e61ull, 0x8e16a8bc66be3f46ull, 0x15f3cc3af8626d68ull, 0xa17ba41afe2ec8c3ull},
    {81, 0x8618ed7c32682968ull, 0xf76da25d9941c208ull, 0x68929f5c35849168ull, 0x1cb9967cb4f9e855ull},
    {82, 0xa5e55f002606177bull, 0xb022993c4d911157ull, 0xe75149839b5aa59eull, 0x9d20e8a55f93890full},
    {83, 0x5d541c11c6ac6814ull, 0xb36fa4c0e9e108e4ull, 0x862c5522ea248183ull, 0x4a9b547b1e145344ull},
    {84, 0x41d7c5885e179a76ull, 0xa2b0735fa4727afcull, 0x3a072858d3c750e5ull, 0x91cbfe1cbcc5d83cull},
    {85, 0xfd7a188a53f87f9aull, 0xf02945397281111cull, 0x3177927052807aa8ull, 0x0a464b1ca978c479ull},
    {86, 0x2a61bce8b3104a95ull, 0x7f4734acc883880bull, 0x4b050f83290dd32full, 0x77cb7156b3f35e17ull},
    {87, 0x8ac304d2e0e6b5e5ull, 0x63500b7c60a12b5dull, 0xbac41ca747a35a48ull, 0x0283598024533a1aull},
    {88, 0x1c205a572b628a22ull, 0x8d844f2c3d46527full, 0xf51d9e039e5fc65dull, 0x8e75874018ef1822ull},
    {89, 0x50816a2f6bd2e36bull, 0x10856e8c7deecfbfull, 0x11909aaa9f7368e7ull, 0xc08255f69c246f86ull},
    {90, 0xdbf5ee48bfeacc8aull, 0xfdbba3b9168a2ea9ull, 0x826eafcffd51449aull, 0x4e7e06529a88b586ull},
    {91, 0x3d6d2f61f217b4b4ull, 0x4d12fe1734333b45ull, 0x41458a021a14bd29ull, 0x9645512e2b17c791ull},
    {92, 0x9648dd2f17ef6784ull, 0xf04eb18fc28fc274ull, 0x1028e332d9cab832ull, 0x35aae73bafa54e07ull},
    {93, 0x43021dfe3144e1e5ull, 0x3d6ce73acc9072deull, 0x72fbe67c3e1bb79full, 0x04622dde37c02af1ull},
    {94, 0xea755609d48a2ebdull, 0x0d71ed3b29352c05ull, 0xb318e2cd707e18c2ull, 0x7fc8be4fb44ac72cull},
    {95, 0xd20a971633bd99d6ull, 0x430f5ba25ba3a1ccull, 0xa5b43e649cce93bcull, 0x19ccb87b2c5fa337ull},
    {96, 0xcd8e553d7bfa2e62ull, 0xa5a43aefdbd5b468ull, 0xc18a317451d03ffdull, 0x7ffcdac67a5d7a76ull},
    {97, 0xc84de453cc07fdc6ull, 0x0908e50f96ab5ca1ull, 0x41ebeab117e5c2fcull, 0xacdbd671bd215d58ull},
    {98, 0xf23c42728e34aa5cull, 0x4ecc8624fcfdbc76ull, 0x5177501ad4e88274ull, 0x476827849f0095ccull},
    {99, 0xfafba35b31960f84ull, 0x246edeafd5defb89ull, 0xde2ac147c9c573edull, 0xfb62c8030ccbd5c7ull},
    {100, 0xfa1c70dc753b443cull, 0x18e07d496c678869ull, 0x254f40bd6c32185cull, 0xbbe0b2a41c805128ull},
    {101, 0x8218c5e04b48f3dfull, 0x43040b216a0e3f61ull, 0xb97112df3e4f4496ull, 0x517bbe599e44c4e8ull},
    {102, 0x30cbc5d00536a2d9ull, 0x38b114803408d9b5ull, 0xd0df88a6d7c65756ull, 0x5766b3639c4fca51ull},
    {103, 0xb2b5213fe6eff6f5ull, 0xafeb961813da42e9ull, 0x07b9a388806fc0ebull, 0x9720aa1c1872c778ull},
    {104, 0x43ea6d0cb169a482ull, 0x8266376f97900cfdull, 0xaf5d6408ec2e0a4bull, 0x1ef6ef1c7ab83128ull},
    {105, 0xe7e3c1d8a4d184d7ull, 0x2550d3fbf28c1e49ull, 0x14e3c2f705fd0f80ull, 0x73f085aa28e08783ull},
    {106, 0x43f10eb40b1a2428ull, 0x602fff4e47d3b2fbull, 0xb74bf297c98ba4baull, 0xe6194625662b95e1ull},
    {107, 0x2963183077b800a5ull, 0x16cc72e3aab0fe90ull, 0x33ab32279166da5aull, 0xfc73201f7113410aull},
    {108, 0xe1841e9e21626244ull, 0xaf7b482c271e6632ull, 0x1b14a339001fe55full, 0xf4d7cad5dc977f05ull},
    {109, 0x33c63e8c80fdf04cull, 0x8f37423a69f13b13ull, 0xc83284d02687d4b7ull, 0x525a2783af078774ull},
    {110, 0x307fca8779346332ull, 0x9c0f1b09c372b900ull, 0x863a3baee67a85d6ull, 0xc984a825bde589a0ull},
    {111, 0x22a700c65aaba4ffull, 0x738be55f72a491f9ull, 0xfe023a485507faf0ull, 0x5e0e423e53b47ba1ull},
    {112, 0x89b2e33933cfda46ull, 0xf47cbb140d40f943ull, 0xc9b8b33ec68acc12ull, 0x0e7cfce7679df9abull},
    {113, 0x1ecf3d6faf5b1726ull, 0x2d77c948d62b8f85ull, 0x811ce49e039bc073ull, 0xcf531d6db82a5573ull},
    {114, 0x8b9b03014c22817cull, 0x3d6cf216d4f56906ull, 0x01d428b9788dc2f3ull, 0x54f8dd1481ba923cull},
    {115, 0xc908a2101c662601ull, 0x9ed3d59a5d80a1bcull, 0xca14ec857ce2d2e2ull, 0x89dca68fb8658637ull},
    {116, 0xca41d2e9cdeea006ull, 0x69660b63a3448126ull, 0x37b7de229b337d38ull, 0x17f3653a01b9ca88ull},
    {117, 0xb18d17dfa1c38dffull, 0x042258a6687765d4ull, 0x6e9e5c009a999854ull, 0xf13c4f9b4eb0e32aull},
    {118, 0x732e9898375c0862ull, 0x847c2beef64c51fdull, 0x772a2f078011e092ull, 0x3d90ad538f502d1full},
    {119, 0x63607273040591a9ull, 0x37e0c796d99eb329ull, 0xbbf3a16b92330f00ull, 0x5f93fa7eafb0ba8bull},
    {120, 0x143806db1693f5f2ull, 0x60c69de8913302c9ull, 0x0798bfcf4827e34full, 0x2a1ad05ec67c54afull},
    {121, 0xae9197fc7289353eull, 0x5bf341ff3e4022b8ull, 0x70b119b4c2511adbull, 0x5853981be157b21cull},
    {122, 0x03a5edd99cf3dec6ull, 0xc8497daa0995a940ull, 0xf4518560ddf8fb9bull, 0xc804195824e2f701ull},
    {123, 0x77b89ccc04765163ull, 0xd9b56f206af89f4eull, 0x32c136902dc0976bull, 0x5a9cbeb7f97fcef1ull},
    {124, 0x94fbf2fdce724540ull, 0x91eec50b85373422ull, 0x301f8a7588e12094ull, 0x4ba6e2794ccfb9ddull},
    {125, 0xa621cf08aa860f49ull, 0x12ba7dcb833a8974ull, 0x1aebb2d2ae1f2998ull, 0xe5ec0612dd74c471ull},
    {126, 0x5c2bccca43340b80ull, 0xca49d018f210cb2full, 0x8f905ebcc59aa03cull, 0x46fbd7132f2175e1ull},
    {127, 0x41a28efee69e33c8ull, 0x4f146a943e8789f0ull, 0x940075897cbfd0f9ull, 0x5cdaec05b9fc2666ull},
    {128, 0x4b1fee1fb0d59364ull, 0xf941d9f50b6ecb58ull, 0x70279c52512ea245ull, 0x95d80da2904d007bull},
    {129, 0xe40a538ca96c23ebull, 0x39410b45aa3fd81bull, 0x8ecc3027bdb2c0ceull, 0x6d3d91fa8f3b89f9ull},
    {130, 0x631cc0b4a663b84aull, 0x0eaca46a644ef906ull, 0xdd906fb7d3158439ull, 0xf266aa16b258c35bull},
    {191, 0x7e53cea13187c134ull, 0x621694b81cfd8e38ull, 0xea9dbc8fe52887a8ull, 0x728ddf093fbeb143ull},
    {192, 0x48fbd53041ab6e72ull, 0x3da308dcec7f5eadull, 0xe84045093bc88da7ull, 0x558bd8ea7ad4f304ull},
    {193, 0x0d8394c718cac5f6ull, 0xffed255df3b53282ull, 0x1528acc367476d55ull, 0xd5501e00940cc132ull},
    {255, 0xa0eab747523d993bull, 0x04cd4f27cc421193ull, 0x2dcfc541b802d96dull, 0x32425d968a4a991full},
    {256, 0x721b038101f40718ull, 0xccee855a5297f605ull, 0x67fde57e57934724ull, 0x989de9dcdd26baacull},
    {257, 0x29e6b9c9e64a0c03ull, 0x14a60bfa5ade2edeull, 0x5f6d842316c7fb2dull, 0xb063ea8faa351c2dull},
    {383, 0x1d0fbb07b8441fa5ull, 0x6d9e3a15b4e058b6ull, 0xb6334abf8d76d82bull, 0x36f98a71d29c18f7ull},
    {384, 0x8d347d5ebf7989deull, 0xf82923b7471245e2ull, 0xe8ce3513fa4fc509ull, 0x5fb9b6288e1b24a0ull},
    {1000, 0x83645b5cc2ff96f3ull, 0x1555425df7e5e0deull, 0x1347bb688c9318ebull, 0x518da493636b3394ull},
    {1024, 0x889b7037fdb8f3a3ull, 0x8021d8978071e922ull, 0x8e4e296fc988528full, 0x2797d840d873bb38ull},
    {4096, 0x9b7d09eef35760bbull, 0x73e5c48d49e2eb65ull, 0x7ba07768bb4e3a12ull, 0x5e2f63c8aecdcf15ull},
    {10007, 0x9fa97285c64bf0bbull, 0x3c02a1f2b4e1dbdaull, 0xba8251121fcc6e67ull, 0x8486ca95261fc6a8ull},
};
} // namespace

UNIT_TEST_SUITE(SpookyHash)
{
    TEST(Hash32_MatchesPublishedValues)
    {
        // Messages of bytes i + 128, lengths 0 to 15, seed 0.
        const uint32_t expected[16] = {0x6bf50919, 0x70de1d26, 0xa2b37298, 0x35bc5fbf, 0x8223b279, 0x5bcb315e,
                                       0x53fe88a1, 0xf9f1a233, 0xee193982, 0x54f86f29, 0xc8772d36, 0x9ed60886,
                                       0x5f23d1da, 0x1ed9f474, 0xf2ef0c89, 0x83ec01f9};
        uint8_t message[16];
        for (int i = 0; i < 16; ++i)
            message[i] = static_cast<uint8_t>(i + 128);
        for (int i = 0; i < 16; ++i)
            CHECK_EQUAL(expected[i], SpookyHash::Hash32(message, static_cast<size_t>(i), 0));
    }

    TEST(ReferenceMessages_GiveIndependentImplementationsValues)
    {
        for (const uint64_t* expected : kSpookyReferenceValues)
        {
            const size_t length = static_cast<size_t>(expected[0]);
            const std::vector<uint8_t> data = SpookyReferenceMessage(length);
            uint64_t unseeded1 = 0, unseeded2 = 0;
            SpookyHash::Hash128(data.data(), length, &unseeded1, &unseeded2);
            uint64_t seeded1 = kSpookySeed1, seeded2 = kSpookySeed2;
            SpookyHash::Hash128(data.data(), length, &seeded1, &seeded2);
            // The length leads each row, so a failure names the message.
            const uint64_t actual[5] = {expected[0], unseeded1, unseeded2, seeded1, seeded2};
            CHECK_ARRAY_EQUAL(expected, actual, 5);
        }
    }

    // Short messages (below 192 bytes) and the 96-byte block form, with
    // partial blocks of every kind: every byte counts, nothing past the end.
    PARAMETRIC_TEST_SOURCE(EveryByteCounts_AndNothingPastTheEnd, (int))
    {
        const int lengths[] = {1, 15, 16, 31, 32, 47, 191, 192, 193, 287, 288, 300, 1000};
        for (int length : lengths)
            testCase.WithValues(length);
    }
    PARAMETRIC_TEST(EveryByteCounts_AndNothingPastTheEnd, (int length))
    {
        std::vector<uint8_t> data(static_cast<size_t>(length) + 8);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(i * 29 + 3);
        const size_t n = static_cast<size_t>(length);
        uint64_t a = 0, b = 0;
        SpookyHash::Hash128(data.data(), n, &a, &b);
        CHECK(a != b);
        CHECK(a != SpookyHash::Hash64(data.data(), n, 1));
        for (size_t i = 0; i < n; ++i)
        {
            data[i] ^= 0x01;
            CHECK(a != SpookyHash::Hash64(data.data(), n, 0));
            data[i] ^= 0x01;
        }
        data[n] ^= 0x01;
        CHECK_EQUAL(a, SpookyHash::Hash64(data.data(), n, 0));
    }

    TEST(SecondSeed_ChangesBothHalves)
    {
        const char text[] = "the two seeds are independent";
        uint64_t a0 = 0, b0 = 0, a1 = 0, b1 = 1;
        SpookyHash::Hash128(text, sizeof(text), &a0, &b0);
        SpookyHash::Hash128(text, sizeof(text), &a1, &b1);
        CHECK(a0 != a1);
        CHECK(b0 != b1);
    }
}
