# The player on a copy of the demo data folder whose game script assembly
# has one damaged byte in its metadata (the high byte of the "#Strings"
# stream's size): the assembly is refused with one line that names it, the
# player goes on as for an assembly it cannot read (the demo's script is
# missing), runs frames and exits with 0 on SIGTERM, without a crash.
#
# cmake -DPLAYER=<KavexPlayer> -DDATA=<the build's Data> -DPYTHON=<python3> -DWORK=<folder>
#       -P PlayerRunDamagedAssembly.cmake

foreach(required PLAYER DATA PYTHON WORK)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${DATA}/ DESTINATION ${WORK}/Data)
set(assembly ${WORK}/Data/Managed/Assembly-CSharp.dll)
execute_process(
  COMMAND ${PYTHON} -c [=[
import sys
path = sys.argv[1]
image = bytearray(open(path, "rb").read())
name = image.index(b"#Strings\0")
image[name - 1] ^= 0x7F
open(path, "wb").write(image)
]=] ${assembly}
  RESULT_VARIABLE flipped)
if(NOT flipped EQUAL 0)
  message(FATAL_ERROR "could not damage ${assembly}")
endif()

set(PLAYER "${PLAYER};-datafolder;${WORK}/Data")
set(SIGNAL TERM)
set(REFUSAL "Assembly '[^'\n]*/Data/Managed/Assembly-CSharp.dll' is damaged: the metadata stream '#Strings' runs past the end of the metadata \\(offset [0-9]+, size [0-9]+, metadata [0-9]+ bytes\\)")
set(STAGES "Initialize engine version: ;${REFUSAL};Loading script assembly \"Managed/Assembly-CSharp.dll\" failed!;The referenced script on this Behaviour \\(Game Object 'Demo'\\) is missing!;Player loop started")
set(ONCE "${REFUSAL}")
set(ABSENT "Demo: Awake;SIGSEGV;Assertion;Received signal")
include(${CMAKE_CURRENT_LIST_DIR}/PlayerRunUntilSignal.cmake)
