#pragma once

class ICallString;

// The fast shader property name of a script string: the value of a
// Trexel::FastPropertyName initialised from the string's text, or -1 when
// the script passed no string. Names of at most 255 ASCII characters are
// converted on the stack; longer or non-ASCII names go through UTF-8. Both
// give the same value for the same text. Runs on the script call's thread.
int ScriptingStringToProperty(const ICallString& name);
