// The cameras of libgphoto2. Finding cameras loads every camera driver, so the answer is kept
// until the machine's USB devices change.

#include <dirent.h>
#include <gphoto2/gphoto2.h>

#include <atomic>
#include <mutex>
#include <string>

#include "platform/imaging/Cameras.h"

namespace {

struct CContextUnref {
    void operator()(GPContext* p) const { gp_context_unref(p); }
};
// Ends the connection before dropping the reference, since the exit needs a live camera. It also
// runs for a camera that Open gave up on before or during its initialisation.
struct CCameraUnref {
    void operator()(Camera* p) const
    {
        // A deleter receives only the camera, so no context is passed.
        gp_camera_exit(p, nullptr);
        gp_camera_unref(p);
    }
};
struct CListUnref {
    void operator()(CameraList* p) const { gp_list_unref(p); }
};
struct CFileUnref {
    void operator()(CameraFile* p) const { gp_file_unref(p); }
};
struct CAbilitiesFree {
    void operator()(CameraAbilitiesList* p) const { gp_abilities_list_free(p); }
};
struct CPortsFree {
    void operator()(GPPortInfoList* p) const { gp_port_info_list_free(p); }
};
using CContextPtr = std::unique_ptr<GPContext, CContextUnref>;
using CCameraPtr = std::unique_ptr<Camera, CCameraUnref>;
using CListPtr = std::unique_ptr<CameraList, CListUnref>;

// Null when the list cannot be made; callers test for that before use.
CListPtr NewList()
{
    CameraList* pList = nullptr;
    return CListPtr(gp_list_new(&pList) == GP_OK ? pList : nullptr);
}

CWString GPhotoText(const char* psz)
{
    return psz ? CWString::FromUtf8(psz) : CWString();
}

// The names of the machine's USB devices: a change of it may be a camera coming or going.
std::string UsbSignature()
{
    // Stays empty when the directory cannot be opened. The names keep the order readdir gives, so
    // a mere reordering counts as a change and costs one more detection.
    std::string strSignature;
    if (DIR* pDir = opendir("/sys/bus/usb/devices")) {
        while (const dirent* pEntry = readdir(pDir))
            strSignature += std::string(pEntry->d_name) + '\n';
        closedir(pDir);
    }
    return strSignature;
}

// One opened camera, owned together with the context its calls run in; destroying the session
// closes the connection.
class CGPhotoSession final : public ICameraSession {
public:
    CGPhotoSession(CContextPtr spContext, CCameraPtr spCamera)
        : m_spContext(std::move(spContext)), m_spCamera(std::move(spCamera))
    {
    }

    bool ListFiles(std::vector<SCameraFile>& aFiles) override { return ListFolder("/", aFiles, 0); }

    // The library fetches the whole file into memory first, so the sink is called once, with a
    // single band at offset 0.
    bool ReadFile(const SCameraFile& file, const CameraBandSink& fnSink) override
    {
        CameraFile* pRaw = nullptr;
        if (gp_file_new(&pRaw) != GP_OK)
            return false;
        const std::unique_ptr<CameraFile, CFileUnref> spFile(pRaw);
        // Will point into the buffer spFile owns: the sink must copy what it wants to keep, as the
        // data goes when this method returns.
        const char* pData = nullptr;
        unsigned long nSize = 0;
        if (gp_camera_file_get(m_spCamera.get(), file.strFolder.ToUtf8().c_str(), file.strName.ToUtf8().c_str(),
                               GP_FILE_TYPE_NORMAL, pRaw, m_spContext.get()) != GP_OK ||
            gp_file_get_data_and_size(pRaw, &pData, &nSize) != GP_OK || (!pData && nSize > 0))
            return false;
        // An empty file passes the check above even with a null pointer, so the sink must accept a
        // size of 0.
        return fnSink(0, reinterpret_cast<const uint8_t*>(pData), nSize);
    }

    bool DeleteFile(const SCameraFile& file) override
    {
        return gp_camera_file_delete(m_spCamera.get(), file.strFolder.ToUtf8().c_str(), file.strName.ToUtf8().c_str(),
                                     m_spContext.get()) == GP_OK;
    }

private:
    // Folders nest no deeper than a camera's ever do; a loop in a driver ends here.
    static constexpr int kMaxDepth = 16;

    // Walks depth first, a folder's own files before its subfolders. A failure at any level fails
    // the whole listing, though files already appended stay in aFiles. The root is depth 0, so
    // depth 16 is still listed and depth 17 fails.
    bool ListFolder(const std::string& strFolder, std::vector<SCameraFile>& aFiles, int nDepth)
    {
        CListPtr spFiles = NewList();
        CListPtr spFolders = NewList();
        if (nDepth > kMaxDepth || !spFiles || !spFolders ||
            gp_camera_folder_list_files(m_spCamera.get(), strFolder.c_str(), spFiles.get(), m_spContext.get()) !=
                GP_OK ||
            gp_camera_folder_list_folders(m_spCamera.get(), strFolder.c_str(), spFolders.get(), m_spContext.get()) !=
                GP_OK)
            return false;
        for (int i = 0; i < gp_list_count(spFiles.get()); ++i) {
            const char* pszName = nullptr;
            if (gp_list_get_name(spFiles.get(), i, &pszName) != GP_OK || !pszName)
                continue;
            SCameraFile file;
            file.strFolder = GPhotoText(strFolder.c_str());
            file.strName = GPhotoText(pszName);
            CameraFileInfo info{};
            // A camera that gives no size does not lose its file: the entry is kept with nSize 0,
            // which therefore means unknown as well as empty.
            if (gp_camera_file_get_info(m_spCamera.get(), strFolder.c_str(), pszName, &info, m_spContext.get()) ==
                    GP_OK &&
                (info.file.fields & GP_FILE_INFO_SIZE) != 0)
                file.nSize = info.file.size;
            aFiles.push_back(file);
        }
        // The root already ends in a slash: "/" gives "/DCIM", and that gives "/DCIM/100CANON"
        // rather than a doubled slash.
        const std::string strBase = strFolder == "/" ? strFolder : strFolder + "/";
        for (int i = 0; i < gp_list_count(spFolders.get()); ++i) {
            const char* pszName = nullptr;
            // A subfolder whose name cannot be read is passed over, while one that cannot be
            // listed ends the walk.
            if (gp_list_get_name(spFolders.get(), i, &pszName) == GP_OK && pszName &&
                !ListFolder(strBase + pszName, aFiles, nDepth + 1))
                return false;
        }
        return true;
    }

    // Declared before the camera so that it is destroyed after it.
    CContextPtr m_spContext;
    CCameraPtr m_spCamera;
};

// Finds cameras and opens sessions. The mutex guards the kept list and its signature; Open touches
// neither and takes no lock.
class CGPhotoCameras final : public ICameras {
public:
    std::vector<SCameraInfo> ListCameras() override
    {
        // Held through the detection, so a second caller waits for the first one's answer instead
        // of loading the drivers again.
        const std::lock_guard<std::mutex> guard(m_mutex);
        // Taken before the detection: a device that arrives meanwhile makes the next call's
        // signature differ, and the cameras are looked for again.
        const std::string strSignature = UsbSignature();
        if (m_bListed && strSignature == m_strSignature)
            return m_aCameras;
        m_aCameras.clear();
        const CContextPtr spContext(gp_context_new());
        CListPtr spList = NewList();
        // Success may be a positive count, and errors are negative, hence >= rather than ==.
        if (spContext && spList && gp_camera_autodetect(spList.get(), spContext.get()) >= GP_OK) {
            for (int i = 0; i < gp_list_count(spList.get()); ++i) {
                const char* pszModel = nullptr;
                const char* pszPort = nullptr;
                if (gp_list_get_name(spList.get(), i, &pszModel) == GP_OK &&
                    gp_list_get_value(spList.get(), i, &pszPort) == GP_OK)
                    m_aCameras.push_back({GPhotoText(pszModel), GPhotoText(pszPort)});
            }
        }
        m_strSignature = strSignature;
        m_bListed = true;
        return m_aCameras;
    }

    std::unique_ptr<ICameraSession> Open(const SCameraInfo& camera) override
    {
        CContextPtr spContext(gp_context_new());
        Camera* pRaw = nullptr;
        if (!spContext || gp_camera_new(&pRaw) != GP_OK)
            return nullptr;
        // Owns the camera from here on, so the early return below releases it.
        CCameraPtr spCamera(pRaw);
        // The model and port go in before the initialisation, which would otherwise choose a
        // camera by itself.
        if (!SetModelAndPort(pRaw, camera) || gp_camera_init(pRaw, spContext.get()) != GP_OK)
            return nullptr;
        return std::make_unique<CGPhotoSession>(std::move(spContext), std::move(spCamera));
    }

private:
    // Turns the model name and port path that ListCameras reported into entries of the library's
    // driver and port tables, loaded afresh for each call.
    static bool SetModelAndPort(Camera* pCamera, const SCameraInfo& camera)
    {
        CameraAbilitiesList* pAbilities = nullptr;
        GPPortInfoList* pPorts = nullptr;
        if (gp_abilities_list_new(&pAbilities) != GP_OK)
            return false;
        const std::unique_ptr<CameraAbilitiesList, CAbilitiesFree> spAbilities(pAbilities);
        if (gp_port_info_list_new(&pPorts) != GP_OK)
            return false;
        const std::unique_ptr<GPPortInfoList, CPortsFree> spPorts(pPorts);
        CameraAbilities abilities{};
        GPPortInfo port = nullptr;
        if (gp_abilities_list_load(pAbilities, nullptr) != GP_OK || gp_port_info_list_load(pPorts) != GP_OK)
            return false;
        const int nModel = gp_abilities_list_lookup_model(pAbilities, camera.strModel.ToUtf8().c_str());
        const int nPort = gp_port_info_list_lookup_path(pPorts, camera.strPort.ToUtf8().c_str());
        // The order matters: a lookup that finds nothing returns a negative number, which must be
        // rejected before it serves as an index.
        return nModel >= 0 && nPort >= 0 && gp_abilities_list_get_abilities(pAbilities, nModel, &abilities) == GP_OK &&
               gp_camera_set_abilities(pCamera, abilities) == GP_OK &&
               gp_port_info_list_get_info(pPorts, nPort, &port) == GP_OK &&
               gp_camera_set_port_info(pCamera, port) == GP_OK;
    }

    std::mutex m_mutex;
    // Needed beside the signature, because an empty signature would match the initial one and pass
    // for a list already made.
    bool m_bListed = false;
    std::string m_strSignature;
    std::vector<SCameraInfo> m_aCameras;
};

// The pointer is not owned: whoever installs cameras keeps them alive while they may be in use.
std::atomic<ICameras*>& InstalledCameras()
{
    static std::atomic<ICameras*> s_pCameras{nullptr};
    return s_pCameras;
}

} // namespace

// The libgphoto2 object is built on the first call that finds nothing installed, so tests that
// install theirs first never create it.
ICameras& GetCameras()
{
    if (ICameras* pInstalled = InstalledCameras().load())
        return *pInstalled;
    static CGPhotoCameras s_gphoto;
    return s_gphoto;
}

// Swaps in one atomic step, so the caller gets exactly the pointer it replaced, null if there was
// none, and can put it back later.
ICameras* InstallCameras(ICameras* pCameras)
{
    return InstalledCameras().exchange(pCameras);
}
