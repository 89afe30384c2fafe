#!/usr/bin/env python3
"""Checks the built managed assemblies against what the native side relies on.

The engine reads and writes managed objects by offset and calls managed
methods by name, so a renamed field, a field added in front of another, a
changed parameter list or a forgotten module file breaks the player without
any compiler noticing. This reads the built files back with monodis (from
Debian's mono-utils) and checks:

- every engine assembly of the scripting host's table, the class libraries,
  the demo game's and the native tests' script assemblies exist, each under
  the assembly name of its file, and they reference no assembly that the
  Managed folder lacks;
- the native-read first fields: the engine object's native pointer, and the
  first fields of the coroutine, wait, operation and native-value classes;
- the value types the engine copies as its own records: sequential, with
  exactly the native record's fields in order;
- the classes and methods the host looks up by name, with their static-ness
  and signatures;
- the main engine assembly forwards every public class of the modules;
- with --registry, the internal calls declared in the engine assemblies are
  exactly those the player registers, with matching parameter counts.

Usage: check_assemblies.py --monodis MONODIS --managed DIR --tests DIR [--registry FILE]
"""

import argparse
import os
import re
import subprocess
import sys

ENGINE_TABLE_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Runtime", "Mono",
                                   "MonoManager.cpp")


def engine_assemblies(source):
    """The scripting host's table of engine assemblies, in its order, read from its source."""
    with open(source, encoding="utf-8") as handle:
        text = handle.read()
    table = re.search(r"kEngineAssemblyNames\[kEngineAssemblyCount\]\s*=\s*\{(.*?)\};", text, re.S)
    if table is None:
        raise SystemExit("the table kEngineAssemblyNames was not found in %s" % source)
    return re.findall(r'"([^"]+)"', table.group(1))


ENGINE_ASSEMBLIES = engine_assemblies(ENGINE_TABLE_SOURCE)
CLASS_LIBRARIES = ["mscorlib.dll", "System.dll", "System.Core.dll"]
GAME_ASSEMBLIES = ["Assembly-CSharp.dll"]
TEST_ASSEMBLIES = ["Assembly-CSharp-NativeTests.dll"]
CORE = "KavexEngine.CoreModule.dll"

FLOAT, INT, BYTE, POINTER = "float32", "int32", "unsigned int8", "native int"
VECTOR3 = "valuetype KavexEngine.Vector3"
GAME_CENTER = "KavexEngine.GameCenterModule.dll"
GC = "KavexEngine.SocialPlatforms.GameCenter."
TEXTURE2D = "class [KavexEngine.CoreModule]KavexEngine.Texture2D"

# Value types, by assembly and full name: their instance fields in order.
VALUE_TYPES = {
    (CORE, "KavexEngine.Vector2"): [(FLOAT, "x"), (FLOAT, "y")],
    (CORE, "KavexEngine.Vector3"): [(FLOAT, "x"), (FLOAT, "y"), (FLOAT, "z")],
    (CORE, "KavexEngine.Vector4"): [(FLOAT, "x"), (FLOAT, "y"), (FLOAT, "z"), (FLOAT, "w")],
    (CORE, "KavexEngine.Quaternion"): [(FLOAT, "x"), (FLOAT, "y"), (FLOAT, "z"), (FLOAT, "w")],
    (CORE, "KavexEngine.Color"): [(FLOAT, "r"), (FLOAT, "g"), (FLOAT, "b"), (FLOAT, "a")],
    (CORE, "KavexEngine.Color32"): [(BYTE, "r"), (BYTE, "g"), (BYTE, "b"), (BYTE, "a")],
    (CORE, "KavexEngine.Rect"): [(FLOAT, "m_XMin"), (FLOAT, "m_YMin"), (FLOAT, "m_Width"), (FLOAT, "m_Height")],
    (CORE, "KavexEngine.Bounds"): [(VECTOR3, "m_Center"), (VECTOR3, "m_Extents")],
    # Column-major, as the native matrix: m<row><column>, column by column.
    (CORE, "KavexEngine.Matrix4x4"): [(FLOAT, "m%d%d" % (row, column)) for column in range(4) for row in range(4)],
    (CORE, "KavexEngine.LayerMask"): [(INT, "m_Mask")],
    (CORE, "KavexEngine.PropertyName"): [(INT, "id")],
    (CORE, "KavexEngine.Keyframe"): [(FLOAT, "time"), (FLOAT, "value"), (FLOAT, "inTangent"), (FLOAT, "outTangent")],
    (CORE, "KavexEngine.WebCamDevice"): [("string", "m_Name"), (INT, "m_Flags")],
    # The gradient's key records (Runtime/Math/Gradient.h: ColorKey, AlphaKey).
    (CORE, "KavexEngine.GradientColorKey"): [("valuetype KavexEngine.Color", "color"), (FLOAT, "time")],
    (CORE, "KavexEngine.GradientAlphaKey"): [(FLOAT, "alpha"), (FLOAT, "time")],
    # The Game Center records (Modules/GameCenter/GameCenterRecords.h).
    (GAME_CENTER, GC + "GcUserProfileData"): [("string", "userName"), ("string", "userID"), (INT, "isFriend"),
                                              (TEXTURE2D, "image")],
    (GAME_CENTER, GC + "GcAchievementDescriptionData"): [
        ("string", "m_Identifier"), ("string", "m_Title"), (TEXTURE2D, "m_Image"), ("string", "m_AchievedDescription"),
        ("string", "m_UnachievedDescription"), (INT, "m_Hidden"), (INT, "m_Points")],
    (GAME_CENTER, GC + "GcAchievementData"): [("string", "m_Identifier"), ("float64", "m_PercentCompleted"),
                                              (INT, "m_Completed"), (INT, "m_Hidden"), (INT, "m_LastReportedDate")],
    (GAME_CENTER, GC + "GcScoreData"): [("string", "m_Category"), ("int64", "m_Value"), (INT, "m_Date"),
                                        ("string", "m_FormattedValue"), ("string", "m_PlayerID"), (INT, "m_Rank")],
}

# Classes whose first instance field, counted from the root of the class
# chain, the native side reads or writes.
FIRST_FIELDS = {
    (CORE, "KavexEngine.Object"): (POINTER, "m_CachedPtr"),
    (CORE, "KavexEngine.Component"): (POINTER, "m_CachedPtr"),
    (CORE, "KavexEngine.Behaviour"): (POINTER, "m_CachedPtr"),
    (CORE, "KavexEngine.MonoBehaviour"): (POINTER, "m_CachedPtr"),
    (CORE, "KavexEngine.ScriptableObject"): (POINTER, "m_CachedPtr"),
    (CORE, "KavexEngine.GameObject"): (POINTER, "m_CachedPtr"),
    (CORE, "KavexEngine.Transform"): (POINTER, "m_CachedPtr"),
    (CORE, "KavexEngine.TextAsset"): (POINTER, "m_CachedPtr"),
    (CORE, "KavexEngine.Coroutine"): (POINTER, "m_Ptr"),
    (CORE, "KavexEngine.WaitForSeconds"): (FLOAT, "m_Seconds"),
    (CORE, "KavexEngine.AsyncOperation"): (POINTER, "m_Ptr"),
    (CORE, "KavexEngine.AnimationCurve"): (POINTER, "m_Ptr"),
    (CORE, "KavexEngine.Gradient"): (POINTER, "m_Ptr"),
    (CORE, "KavexEngine.RectOffset"): (POINTER, "m_Ptr"),
    ("KavexEngine.IMGUIModule.dll", "KavexEngine.GUIStyle"): (POINTER, "m_Ptr"),
    (GAME_CENTER, GC + "GcLeaderboard"): (POINTER, "m_InternalLeaderboard"),
}

TYPE = "class [mscorlib]System.Type"
# Methods the host calls by name: (assembly, class, method, static, return type, parameter types).
HOST_METHODS = [
    (CORE, "KavexEngine.ClassLibraryInitializer", "Init", True, "void", []),
    (CORE, "KavexEngine.SetupCoroutine", "InvokeMoveNext", True, "void",
     ["class [mscorlib]System.Collections.IEnumerator", POINTER]),
    (CORE, "KavexEngine.SetupCoroutine", "InvokeMember", True, "object", ["object", "string", "object"]),
    (CORE, "KavexEngine.AttributeHelperEngine", "GetDefaultExecutionOrderFor", True, INT, [TYPE]),
    (CORE, "KavexEngine.AttributeHelperEngine", "GetRequiredComponents", True, TYPE + "[]", [TYPE]),
    (CORE, "KavexEngine.AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion", True, TYPE, [TYPE]),
    (CORE, "KavexEngine.StackTraceUtility", "ExtractStackTrace", True, "string", []),
    (CORE, "KavexEngine.StackTraceUtility", "PostprocessStacktrace", True, "string", ["string", INT]),
    (CORE, "KavexEngine.StackTraceUtility", "ExtractStringFromExceptionInternal", True, "void",
     ["object", "string&", "string&"]),
    (CORE, "KavexEngine.StackTraceUtility", "SetProjectFolder", True, "void", ["string"]),
    (CORE, "KavexEngine.KavexSynchronizationContext", "InitializeSynchronizationContext", True, "void", []),
    (CORE, "KavexEngine.KavexSynchronizationContext", "ExecuteTasks", True, "void", []),
    (CORE, "KavexEngine.ISerializationCallbackReceiver", "OnBeforeSerialize", False, "void", []),
    (CORE, "KavexEngine.ISerializationCallbackReceiver", "OnAfterDeserialize", False, "void", []),
    ("KavexEngine.IMGUIModule.dll", "KavexEngine.GUIStyle", "InternalOnAfterDeserialize", False, "void", []),
]

# Classes the host finds by name and that have no method or layout above.
HOST_CLASSES = [
    (CORE, "KavexEngine.WaitForEndOfFrame"), (CORE, "KavexEngine.WaitForFixedUpdate"),
    (CORE, "KavexEngine.YieldInstruction"), (CORE, "KavexEngine.KavexException"),
    (CORE, "KavexEngine.SerializeField"), (CORE, "KavexEngine.SerializePrivateVariables"),
    (CORE, "KavexEngine.ImageEffectOpaque"), (CORE, "KavexEngine.ImageEffectTransformsToLDR"),
    ("KavexEngine.AnimationModule.dll", "KavexEngine.StateMachineBehaviour"),
    ("KavexEngine.AnimationModule.dll", "KavexEngine.SharedBetweenAnimatorsAttribute"),
    ("KavexEngine.JSONSerializeModule.dll", "KavexEngine.JsonUtility"),
    ("KavexEngine.PhysicsModule.dll", "KavexEngine.Collision"),
    ("KavexEngine.Physics2DModule.dll", "KavexEngine.Collision2D"),
]

METHOD_FLAGS = {"public", "private", "assembly", "family", "famandassem", "famorassem", "privatescope"}
FIELD_FLAGS = METHOD_FLAGS | {"static", "initonly", "literal", "specialname", "rtspecialname", "notserialized"}


class ClassInfo:
    def __init__(self, name, header):
        self.name = name
        self.header = header.split()
        self.base = None
        self.fields = []  # (type, name, static)
        self.methods = []  # dicts
        self.forwarder_target = None


def strip_generic_suffix(text):
    """Removes a trailing balanced <...> (the parameters of a generic method)."""
    if not text.endswith(">"):
        return text
    depth = 0
    for index in range(len(text) - 1, -1, -1):
        if text[index] == ">":
            depth += 1
        elif text[index] == "<":
            depth -= 1
            if depth == 0:
                return text[:index]
    return text


def split_top_level(text):
    parts, depth, current = [], 0, ""
    for char in text:
        if char in "<([":
            depth += 1
        elif char in ">)]":
            depth -= 1
        if char == "," and depth == 0:
            parts.append(current.strip())
            current = ""
        else:
            current += char
    if current.strip():
        parts.append(current.strip())
    return parts


def parse_signature(flags_line, signature):
    text = signature.split(" cil managed")[0].strip()
    impl = signature.split(" cil managed", 1)[1] if " cil managed" in signature else ""
    depth = 0
    for open_index in range(len(text) - 1, -1, -1):
        if text[open_index] == ")":
            depth += 1
        elif text[open_index] == "(":
            depth -= 1
            if depth == 0:
                break
    head, params = text[:open_index].strip(), text[open_index + 1:-1]
    instance = head.startswith("instance ")
    head = head[len("instance "):] if instance else head
    head = head[len("default "):] if head.startswith("default ") else head
    head = strip_generic_suffix(head)
    returns, _, name = head.rpartition(" ")
    parameter_types = []
    for parameter in split_top_level(params):
        tokens = [token for token in parameter.split() if not re.fullmatch(r"\[\w+\]", token)]
        parameter_types.append(" ".join(tokens[:-1]))
    return {
        "name": name.strip("'"),
        "static": "static" in flags_line.split(),
        "returns": returns.strip(),
        "params": parameter_types,
        "internalcall": "internalcall" in impl.split(),
    }


def parse_il(text):
    """The classes of an assembly's disassembly, by full name, and its references."""
    classes, stack, namespace = {}, [], ""
    references = re.findall(r"^\.assembly extern '?([^'\s]+)'?$", text, re.M)
    assembly_name = re.search(r"^\.assembly '?([^'\s]+)'?$", text, re.M)
    lines = text.splitlines()
    index = 0
    while index < len(lines):
        line = lines[index]
        stripped = line.strip()
        if line.startswith(".namespace "):
            namespace = line.split(None, 1)[1].strip()
        elif line == "}" and not stack:
            namespace = ""
        elif stripped.startswith(".class extern forwarder "):
            name = stripped.split()[-1]
            info = ClassInfo(name, stripped)
            target = re.match(r"\s*\.assembly extern '?([^'\s]+)'?", lines[index + 2])
            info.forwarder_target = target.group(1) if target else None
            classes.setdefault("forwarders", {})[name] = info
        elif stripped.startswith(".class "):
            short = stripped.split()[-1]
            if "nested" in stripped.split() and stack:
                full = stack[-1].name + "/" + short
            else:
                full = namespace + "." + short if namespace else short
            info = ClassInfo(full, stripped)
            following = lines[index + 1].strip() if index + 1 < len(lines) else ""
            if following.startswith("extends "):
                info.base = following.split(None, 1)[1]
            classes[full] = info
            stack.append(info)
        elif stripped.startswith("} // end of class") and stack:
            stack.pop()
        elif stripped.startswith(".field ") and stack:
            declaration = stripped[len(".field "):].split(" = ")[0].split()
            flags = [token for token in declaration if token in FIELD_FLAGS]
            rest = [token for token in declaration if token not in FIELD_FLAGS]
            stack[-1].fields.append((" ".join(rest[:-1]), rest[-1].strip("'"), "static" in flags))
        elif stripped.startswith(".method ") and stack:
            signature_index = index + 1
            while not lines[signature_index].strip():
                signature_index += 1
            stack[-1].methods.append(parse_signature(stripped, lines[signature_index].strip()))
            index = signature_index
        index += 1
    return classes, references, assembly_name.group(1) if assembly_name else None


class Checker:
    def __init__(self, monodis, managed, tests):
        self.monodis, self.managed, self.tests = monodis, managed, tests
        self.failures = []
        self.parsed = {}

    def fail(self, message):
        self.failures.append(message)

    def path_of(self, name):
        folder = self.tests if name in TEST_ASSEMBLIES else self.managed
        return os.path.join(folder, name)

    def assembly(self, name):
        if name not in self.parsed:
            # The test scripts reference the engine assemblies, which lie in
            # the managed folder rather than beside them.
            environment = dict(os.environ, MONO_PATH=self.managed)
            result = subprocess.run([self.monodis, self.path_of(name)], capture_output=True, text=True,
                                    env=environment)
            if result.returncode != 0:
                self.fail("%s: monodis failed: %s" % (name, result.stderr.strip()))
                self.parsed[name] = ({}, [], None)
            else:
                self.parsed[name] = parse_il(result.stdout)
        return self.parsed[name]

    def klass(self, assembly, name):
        info = self.assembly(assembly)[0].get(name)
        if info is None:
            self.fail("%s: class %s is missing" % (assembly, name))
        return info

    def instance_fields_from_root(self, assembly, info):
        chain = []
        while info is not None:
            chain.insert(0, info)
            base = info.base
            info = self.assembly(assembly)[0].get(base) if base and not base.startswith("[") else None
            if base and base.startswith("[") and base != "[mscorlib]System.Object":
                self.fail("%s: %s derives from %s, whose fields this check cannot see"
                          % (assembly, chain[0].name, base))
        return [(kind, name) for link in chain for (kind, name, static) in link.fields if not static]

    def check_files(self):
        for name in ENGINE_ASSEMBLIES + CLASS_LIBRARIES + GAME_ASSEMBLIES + TEST_ASSEMBLIES:
            if not os.path.isfile(self.path_of(name)):
                self.fail("%s is missing from %s" % (name, os.path.dirname(self.path_of(name))))
        shipped = {name[:-len(".dll")] for name in os.listdir(self.managed) if name.endswith(".dll")}
        for name in ENGINE_ASSEMBLIES + GAME_ASSEMBLIES + TEST_ASSEMBLIES:
            if not os.path.isfile(self.path_of(name)):
                continue
            _, references, assembly_name = self.assembly(name)
            if assembly_name != name[:-len(".dll")]:
                self.fail("%s holds the assembly %s" % (name, assembly_name))
            for reference in references:
                if reference not in shipped:
                    self.fail("%s references %s, which the Managed folder does not hold" % (name, reference))

    def check_layouts(self):
        for (assembly, name), expected in VALUE_TYPES.items():
            info = self.klass(assembly, name)
            if info is None:
                continue
            if info.base != "[mscorlib]System.ValueType" or "sequential" not in info.header:
                self.fail("%s: %s is not a sequential value type" % (assembly, name))
            fields = [(kind, field) for (kind, field, static) in info.fields if not static]
            if fields != expected:
                self.fail("%s: %s has the fields %s, the native record %s" % (assembly, name, fields, expected))
        for (assembly, name), expected in FIRST_FIELDS.items():
            info = self.klass(assembly, name)
            if info is None:
                continue
            fields = self.instance_fields_from_root(assembly, info)
            if not fields or fields[0] != expected:
                self.fail("%s: the first field of %s is %s, not %s"
                          % (assembly, name, fields[0] if fields else "missing", expected))

    def check_host_lookups(self):
        for assembly, name, method, static, returns, params in HOST_METHODS:
            info = self.klass(assembly, name)
            if info is None:
                continue
            found = [entry for entry in info.methods if entry["name"] == method]
            if not found:
                self.fail("%s: %s has no method %s" % (assembly, name, method))
                continue
            entry = found[0]
            if entry["static"] != static or entry["returns"] != returns or entry["params"] != params:
                self.fail("%s: %s.%s is %s %s (%s), expected %s %s (%s)"
                          % (assembly, name, method, "static" if entry["static"] else "instance", entry["returns"],
                             ", ".join(entry["params"]), "static" if static else "instance", returns,
                             ", ".join(params)))
        for assembly, name in HOST_CLASSES:
            self.klass(assembly, name)

    def check_forwarders(self):
        forwarders = self.assembly("KavexEngine.dll")[0].get("forwarders", {})
        for module in ENGINE_ASSEMBLIES[1:]:
            for name, info in self.assembly(module)[0].items():
                if name == "forwarders" or "public" not in info.header or "nested" in info.header:
                    continue
                forwarder = forwarders.get(name)
                if forwarder is None:
                    self.fail("KavexEngine.dll does not forward %s of %s" % (name, module))
                elif forwarder.forwarder_target != module[:-len(".dll")]:
                    self.fail("KavexEngine.dll forwards %s to %s, not %s"
                              % (name, forwarder.forwarder_target, module))

    def check_internal_calls(self, registry):
        """The engine assemblies' internal calls against the player's registry.

        The registry file has one line per registered call, "name<TAB>count",
        where count is the native function's parameter count (-1 unknown):
        every declared call is registered with its managed parameters plus
        the object of an instance method, and every registered call of the
        engine's namespaces is declared. Lines "#awaiting<TAB>name" name the
        calls whose binding group is not rebuilt yet; they are left out."""
        declared = {}
        for module in ENGINE_ASSEMBLIES:
            for name, info in self.assembly(module)[0].items():
                if name == "forwarders":
                    continue
                for method in info.methods:
                    if method["internalcall"]:
                        count = len(method["params"]) + (0 if method["static"] else 1)
                        declared["%s::%s" % (name, method["name"])] = count
        registered, awaiting = {}, set()
        with open(registry, encoding="utf-8") as handle:
            for line in handle:
                name, _, count = line.rstrip("\n").partition("\t")
                if name == "#awaiting":
                    awaiting.add(count)
                elif name.startswith("KavexEngine"):
                    registered[name] = int(count)
        for name in awaiting:
            declared.pop(name, None)
            registered.pop(name, None)
        for name in sorted(set(declared) - set(registered)):
            self.fail("the internal call %s is declared but not registered" % name)
        for name in sorted(set(registered) - set(declared)):
            self.fail("the internal call %s is registered but no engine assembly declares it" % name)
        for name in sorted(set(declared) & set(registered)):
            if registered[name] >= 0 and registered[name] != declared[name]:
                self.fail("the internal call %s takes %d parameters natively and %d in its declaration"
                          % (name, registered[name], declared[name]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--monodis", required=True)
    parser.add_argument("--managed", required=True, help="the Managed folder of the demo data")
    parser.add_argument("--tests", required=True, help="the folder of the native tests' script assembly")
    parser.add_argument("--registry", help="the player's internal-call registry listing; checks the internal calls")
    args = parser.parse_args()

    checker = Checker(args.monodis, args.managed, args.tests)
    checker.check_files()
    if all(os.path.isfile(checker.path_of(name)) for name in ENGINE_ASSEMBLIES):
        checker.check_layouts()
        checker.check_host_lookups()
        checker.check_forwarders()
        if args.registry:
            checker.check_internal_calls(args.registry)
    for failure in checker.failures:
        print("FAILED: " + failure)
    if checker.failures:
        return 1
    print("%d engine assemblies, %d class libraries and the script assemblies checked"
          % (len(ENGINE_ASSEMBLIES), len(CLASS_LIBRARIES)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
