#pragma once
// Zip packages for the workbook tests: a builder of small packages from named parts, and a
// reader of one part of a saved package, both on minizip.
#include <unzip.h>
#include <zip.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class TZipBuilder {
public:
    TZipBuilder& Add(std::string name, std::string data)
    {
        Parts_.emplace_back(std::move(name), std::move(data));
        return *this;
    }

    void Save(const std::string& fileName) const
    {
        zipFile z = zipOpen64(fileName.c_str(), APPEND_STATUS_CREATE);
        if (!z)
            throw std::runtime_error("cannot create " + fileName);
        for (const auto& [name, data] : Parts_) {
            zip_fileinfo info{};
            if (zipOpenNewFileInZip(z, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION) != ZIP_OK ||
                zipWriteInFileInZip(z, data.data(), static_cast<unsigned>(data.size())) != ZIP_OK ||
                zipCloseFileInZip(z) != ZIP_OK) {
                zipClose(z, nullptr);
                throw std::runtime_error("cannot write part " + name);
            }
        }
        zipClose(z, nullptr);
    }

private:
    std::vector<std::pair<std::string, std::string>> Parts_;
};

// The part of a package as text; throws std::runtime_error when it is missing.
inline std::string ReadZipPart(const std::string& fileName, const std::string& part)
{
    unzFile z = unzOpen64(fileName.c_str());
    if (!z)
        throw std::runtime_error("not a zip: " + fileName);
    std::string data;
    bool ok = unzLocateFile(z, part.c_str(), 1) == UNZ_OK && unzOpenCurrentFile(z) == UNZ_OK;
    if (ok) {
        char buf[16384];
        int n;
        while ((n = unzReadCurrentFile(z, buf, sizeof buf)) > 0)
            data.append(buf, static_cast<std::size_t>(n));
        ok = n == 0 && unzCloseCurrentFile(z) == UNZ_OK;
    }
    unzClose(z);
    if (!ok)
        throw std::runtime_error("part " + part + " missing from " + fileName);
    return data;
}
