#pragma once

#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/Posix/LocalFileSystemPosix.h"

// The player's local disk on Linux: the POSIX handler with the places and
// habits of a Linux desktop.
//
// - The application is the running executable (/proc/self/exe) unless a
//   path was set; its folder stands for the application bundle.
// - One config root, "${XDG_CONFIG_HOME:-~/.config}/kavex3d" (preferences,
//   the player log), created with every missing parent, mode 0700. Data and
//   caches follow XDG_DATA_HOME and XDG_CACHE_HOME. A relative XDG value is
//   ignored, as the XDG base-directory rules ask.
// - A name that begins with '.' is hidden.
// - The trash is the user's freedesktop.org trash in
//   "${XDG_DATA_HOME:-~/.local/share}/Trash": an entry moved there can be
//   restored by a file manager. Nothing is ever deleted for good: where the
//   trash cannot take an entry (another device, no home), MoveToTrash fails
//   and leaves the reason in the entry.
// - Files are copied in the kernel (copy_file_range) where it can.
class LocalFileSystemLinux : public LocalFileSystemPosix
{
public:
    // The identifier that names the application's own files, standing for a
    // bundle identifier.
    static const char* const kApplicationIdentifier;
    // The length of a file name, in UTF-16 units, from which CreateAsFile
    // reports the name as too long for portable file systems.
    static const size_t kLongFileNameUnits = 255;
    // The number of UTF-16 units the UTF-8 text takes.
    static size_t Utf16Length(const char* text);

    bool IsHidden(const FileEntryData& entry) const override;
    // The POSIX creation (the parent must exist; an existing file is left as
    // it is). A name of kLongFileNameUnits UTF-16 units or more, which a
    // file system with a 255-unit name limit cannot take, is reported with
    // the error "str.length >= 255" first; Linux itself refuses names over
    // 255 bytes.
    bool CreateAsFile(FileEntryData& entry) override;
    // Leaves the entry's original path and the time of deletion beside it
    // in the trash, under a name no other trashed entry has.
    bool MoveToTrash(FileEntryData& entry) override;
    // Both paths made absolute ("~" expanded). A link at the source is
    // followed to the file it finally names; one at the destination is never
    // written through: the copy fails and the link is left as it is.
    bool Copy(FileEntryData& from, FileEntryData& to) override;

    core::string GetApplicationPath() const override;
    core::string GetApplicationFolder() const override;
    core::string GetApplicationContentsPath() const override; // the folder
    core::string GetApplicationManagedPath() const override;  // the folder's "Managed"
    core::string GetExecutablePath() const override;          // always /proc/self/exe
    core::string GetUserAppCacheFolder() const override;      // XDG_CACHE_HOME, not created
    core::string GetUserAppDataFolder() const override;       // XDG_DATA_HOME, not created
    core::string GetUserConfigFolder() const override;
    // The calling thread's last system error (errno), as text (empty for no
    // error; strerror_r, so threads do not share a buffer) and as code:
    // asked right after a failed operation, its reason.
    core::string LastErrorMessage() const override;
    FileSystemError LastError() const override;

    // The folder of temporary files: TMPDIR, or /tmp without one.
    static core::string GetTemporaryFolder();
    // "${XDG_DATA_HOME:-~/.local/share}/Trash"; empty without a home.
    core::string GetTrashFolder() const;
};
