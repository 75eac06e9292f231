"""ZIP entries with names in the ANSI code page of Chinese Windows (936).

Python's zipfile writes names that are not ASCII in UTF-8 and sets the UTF-8 flag;
the setup payload keeps them in code page 936 without the flag, as archivers on a
Chinese Windows do.
"""
import zipfile

FOLDER_ATTRIBUTES = 0x10
FILE_ATTRIBUTES = 0x20


class AnsiZipInfo(zipfile.ZipInfo):
    def _encodeFilenameFlags(self):
        return self.filename.encode("gbk"), self.flag_bits & ~0x800


def folder_entry(name, date_time=(2016, 9, 29, 10, 51, 8)):
    info = AnsiZipInfo(name.rstrip("/") + "/", date_time)
    info.external_attr = FOLDER_ATTRIBUTES
    info.create_system = 0
    return info


def file_entry(name, date_time=(2016, 9, 29, 10, 51, 8), attributes=FILE_ATTRIBUTES,
               compress_type=zipfile.ZIP_DEFLATED):
    info = AnsiZipInfo(name, date_time)
    info.external_attr = attributes
    info.compress_type = compress_type
    info.create_system = 0  # MS-DOS: the low byte of the attributes is what Windows reads
    return info
