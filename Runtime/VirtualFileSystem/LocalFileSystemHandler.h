#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

// The platform-neutral layer of the local-disk handler: it accepts every
// path, owns the process-wide current directory and application path, and
// decides what an absolute path is. The queries that only a platform can
// answer give neutral results here (empty text, no error, no disk space);
// the operations that touch the disk are left to the platform subclass.
//
// The two process-wide paths hold at most kMaxPathLength characters. A
// longer path is refused and the stored one stays: a cut path would name a
// different folder. Both are guarded by one lock, so they may be read and
// set from any thread.
class LocalFileSystemHandler : public FileSystemHandler
{
public:
    // Always true: the local disk is the handler of last resort.
    bool CanHandle(const char* path) const override;
    // An absolute path unchanged, otherwise joined to the current directory
    // with one '/'. Nothing is normalised.
    core::string ToAbsolute(const char* path) const override;
    // True when path is given and begins with '/'.
    bool IsAbsoluteFilePath(const char* path) const override;
    // Points both handler references of the entry at this handler.
    void InitializeFileEntry(FileEntryData& entry) override;
    void DestroyFileEntry(FileEntryData& entry) override;
    // "Local".
    const char* Name() const override;
    // False when flag is set; otherwise whether the entry exists.
    bool MakeLocal(FileEntryData& entry, bool flag) override;

    // The running application's path, its folder and the folders derived
    // from them; the per-user folders. Empty text here.
    virtual core::string GetApplicationPath() const = 0;
    virtual core::string GetApplicationFolder() const = 0;
    virtual core::string GetApplicationManagedPath() const;
    virtual core::string GetApplicationContentsPath() const;
    // GetApplicationPath() here.
    virtual core::string GetExecutablePath() const;
    virtual core::string GetUserAppCacheFolder() const;
    virtual core::string GetUserAppDataFolder() const;
    virtual core::string GetUserConfigFolder() const;
    // The text and code of the last failure; empty and kFileSystemErrorNone.
    virtual core::string LastErrorMessage() const;
    virtual FileSystemError LastError() const;
    // Fills bytes with the space available at path; false, bytes untouched,
    // when that cannot be told (always here).
    virtual bool GetAvailableDiskSpace(const char* path, uint64_t& bytes) const;

    static core::string CurrentDirectory();
    // Returns the previous directory. A path longer than kMaxPathLength is
    // refused: the directory stays as it was.
    static core::string SetCurrentDirectory(const core::string& path);
    static core::string ApplicationPathSetting();
    // False, with nothing stored, for a path longer than kMaxPathLength.
    static bool SetApplicationPath(const char* path);
};
