# The player on a copy of the demo data folder whose first scene file,
# "level0", is damaged (DAMAGE):
#   halved  the file cut in half: one line names "level0" and what its
#           header claims against what is there, the load's own message
#           follows, and the player runs on an empty world;
#   child   a Transform's child reference names an object the file does not
#           hold: one warning names the scene and the Transform's object,
#           the child is dropped, and the scene is torn down at quit
#           without following it;
#   script  the demo script's asset (in "globalgamemanagers.assets") names
#           an assembly that is not there: one warning names the behaviour,
#           the script's file, its class and the assembly, before the
#           behaviour's own "missing" warning.
# Either way the player runs frames and exits with 0 on SIGTERM, without a
# crash.
#
# cmake -DPLAYER=<KavexPlayer> -DDATA=<the build's Data> -DPYTHON=<python3> -DWORK=<folder>
#       -DDAMAGE=halved|child|script -DREADER=<Tools/serialized_file_reader.py> -P PlayerRunDamagedScene.cmake

foreach(required PLAYER DATA PYTHON WORK DAMAGE READER)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${DATA}/ DESTINATION ${WORK}/Data)
set(scene ${WORK}/Data/level0)
if(DAMAGE STREQUAL "script")
  set(scene ${WORK}/Data/globalgamemanagers.assets)
endif()
execute_process(
  COMMAND ${PYTHON} -c [=[
import importlib.util, struct, sys
damage, path, reader = sys.argv[1:4]
data = bytearray(open(path, "rb").read())
if damage == "halved":
    data = data[:len(data) // 2]
elif damage == "script":
    # Same length, so every offset in the file still holds.
    assert data.count(b"Assembly-CSharp.dll") == 1
    data = data.replace(b"Assembly-CSharp.dll", b"Assembly-ESharp.dll")
else:
    spec = importlib.util.spec_from_file_location("reader", reader)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    summary = module.read_file(bytes(data))
    transforms = {i for i, t in enumerate(summary["types"]) if t["classID"] == 4}
    # The first Transform with children: its game object reference (12
    # bytes), rotation, position and scale (40), then the child count and
    # the children's references (file index, then path ID).
    for o in summary["objects"]:
        if o["typeIndex"] in transforms and o["byteSize"] > 68:
            at = o["byteStart"] + 52
            assert struct.unpack_from("<i", data, at)[0] > 0
            struct.pack_into("<q", data, at + 4 + 4, 999999)
            break
    else:
        sys.exit("no Transform with children")
open(path, "wb").write(data)
]=] ${DAMAGE} ${scene} ${READER}
  RESULT_VARIABLE damaged)
if(NOT damaged EQUAL 0)
  message(FATAL_ERROR "could not damage ${scene}")
endif()

set(PLAYER "${PLAYER};-datafolder;${WORK}/Data")
set(SIGNAL TERM)
if(DAMAGE STREQUAL "halved")
  set(REFUSAL "The serialized file 'level0' is damaged: its header gives a file size of [0-9]+ bytes with data at offset [0-9]+, but [0-9]+ bytes are there\\.")
  set(STAGES "Initialize engine version: ;${REFUSAL};Unknown error occurred while loading 'level0'\\.;Player loop started")
elseif(DAMAGE STREQUAL "script")
  set(REFUSAL "The MonoBehaviour [^\n]+ uses the script path ID [0-9]+ in '[^'\n]*globalgamemanagers\\.assets', whose class 'Demo' of the assembly 'Assembly-ESharp\\.dll' cannot be used: it is missing or not a script class\\.")
  set(STAGES "Initialize engine version: ;${REFUSAL};The referenced script on this Behaviour \\(Game Object 'Demo'\\) is missing!;Player loop started")
else()
  set(REFUSAL "The Transform of 'World' in the scene '[^'\n]+' lists 1 children that were not loaded, name another parent or are listed twice; they were dropped\\.")
  set(STAGES "Initialize engine version: ;${REFUSAL};Player loop started")
endif()
set(ONCE "${REFUSAL}")
set(ABSENT "SIGSEGV;Assertion;Received signal")
include(${CMAKE_CURRENT_LIST_DIR}/PlayerRunUntilSignal.cmake)
