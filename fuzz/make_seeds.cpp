// SPDX-License-Identifier: MIT
// Writes the hand-made seed files of the fuzz targets: small scene files that
// use every chunk of each format (and a few broken ones), JPEGs in the
// encoder modes the decoder has to handle, and picture names in the forms
// scene files use. scripts/fuzz.sh adds the generated data set to these.
//
//   ostravelle_fuzz_seeds FOLDER    writes FOLDER/<target>/<seed> for every target
#include "FuzzSupport.h"

#include "formats/G3dWriter.h"
#include "formats/T3dWriter.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A tetrahedron: every edge is shared by two faces, so connectivity finds
// neighbours, and each face has its own texture corners.
const std::vector<float> kVertices = {0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 4};
const std::vector<int> kFaces = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
const std::vector<float> kUv = {0, 0, 1, 0, 0, 1, 1, 1};
const std::vector<int> kTexFaces = {0, 1, 2, 1, 2, 3, 0, 2, 3, 0, 1, 3};

bool s_ok = true;

void save(const std::string& dir, const char* name, const std::vector<unsigned char>& bytes)
{
    const std::string path = dir + "/" + name;
    if (!fuzz::writeFile(path.c_str(), bytes.data(), bytes.size())) {
        std::fprintf(stderr, "fuzz seeds: cannot write %s\n", path.c_str());
        s_ok = false;
    }
}

void g3dObject(G3dWriter& w, const char* name, bool shadow, int material)
{
    w.newObject();
    w.objectName(name);
    w.vertices(kVertices);
    w.faces(kFaces);
    w.texCoords(kUv);
    w.textureFaces(kTexFaces);
    w.objectTransform(1, 2, 3);
    w.objectMaterial(material);
    if (shadow)
        w.castShadow();
}

void g3dSeeds(const std::string& dir)
{
    G3dWriter full;
    full.header();
    full.objectCount(2);
    full.shapeCount(2);
    full.lightCount(1);
    full.worldAnimation(30, 100, 0);
    full.cameraCount(1);
    full.materialCount(2);
    g3dObject(full, "xSpinner", true, 0);
    g3dObject(full, "plain", false, 1);
    full.newCamera();
    full.cameraEye(10, 5, -3);
    full.samples({{0, 1, 2, 3}, {30, 4, 5, 6}, {60, 7, 8, 9}});
    full.cameraTarget(0, 0, 0);
    full.samples({{0, 0, 0, 0}, {45, 1, 1, 1}});
    full.cameraFov(45);
    full.newMaterial();
    full.materialName("wall");
    full.ambient(0.1f, 0.1f, 0.1f);
    full.diffuse(0.8f, 0.5f, 0.2f);
    full.opacity(0.4f);
    full.wired();
    full.faceted();
    full.id(0x330D);  // specularity: 3 floats
    full.rawFloat(1);
    full.rawFloat(1);
    full.rawFloat(1);
    full.id(0x330F);  // shininess
    full.rawFloat(0.5f);
    full.id(0x3310);  // glossiness
    full.rawFloat(0.5f);
    full.diffuseMap();
    full.mapName("map");
    full.mapFileName("MAPS\\wall.jpg");
    full.mapTiling(2, 3);
    full.mapOffset(0, 0);
    full.newMaterial();
    full.materialName("chrome");
    full.reflectionMap();
    full.mapFileName("C:\\pics\\chrome.jpg");
    full.mapTiling(1, 1);
    full.mapOffset(0, 0);
    // The light chunks the reader skips.
    full.id(0x3700);
    full.id(0x3701);
    full.rawInt(1);
    full.id(0x3702);
    for (int i = 0; i < 10; ++i)
        full.rawFloat(static_cast<float>(i));
    full.id(0x3703);
    for (int i = 0; i < 10; ++i)
        full.rawFloat(static_cast<float>(i));
    full.id(0x3707);
    full.rawBytes("\1\2\3\4\5\6\7\10\11\12\13\14", 12);
    full.id(0x3708);
    full.rawFloat(1);
    full.id(0);
    full.end();
    save(dir, "full.g3d", full.bytes());

    // The first half of it: a file that ends inside a payload.
    std::vector<unsigned char> cut(full.bytes().begin(), full.bytes().begin() + full.bytes().size() / 2);
    save(dir, "cut.g3d", cut);

    G3dWriter header;
    header.header("only a header");
    save(dir, "header.g3d", header.bytes());

    // Chunks out of order: object and camera chunks before what they belong
    // to, map chunks with no map active, an unknown id, a negative count.
    G3dWriter broken;
    broken.header();
    broken.objectName("orphan");
    broken.cameraEye(1, 1, 1);
    broken.samples({{0, 1, 1, 1}});
    broken.mapFileName("nothing.jpg");
    broken.newMaterial();
    broken.diffuse(1, 0, 0);
    broken.id(0x3305);
    broken.newObject();
    broken.vertices({0, 0, 0, 1, 1, 1});
    broken.faces({0, 1, 7});
    broken.textureFaces({0, 0, 9});
    broken.objectMaterial(5);
    broken.castShadow();
    broken.id(G3dWriter::VERTICES);
    broken.rawInt(-1);
    save(dir, "broken.g3d", broken.bytes());
}

void t3dSeeds(const std::string& dir)
{
    T3dWriter full;
    full.signature();
    full.objectCount(1);
    full.lightCount(3);
    full.materialCount(2);
    full.cameraCount(1);
    full.newObject();
    full.objectName("ySolid");
    full.vertices(kVertices);
    full.faces(kFaces);
    std::vector<float> uvByFace;
    for (int f = 0; f < 4; ++f)
        for (float v : {0.f, 0.f, 1.f, 0.f, 0.f, 1.f})
            uvByFace.push_back(v);
    full.texCoordsByFace(uvByFace);
    full.materialId(1);
    full.position(1, 2, 3);
    full.rotation(0, 90, 0);
    full.scaling(1, 1, 2);
    full.positionKeys({{0, 1, 2, 3}, {10, 4, 5, 6}});
    full.rotationKeys({{0, 0, 0, 1}});
    full.newMaterial();
    full.materialName("glass");
    full.colour(0.2f, 0.4f, 0.6f);
    full.transparency(0.3f);
    full.specular(0.5f);
    full.newMaterial();
    full.materialName("chrome");
    full.texture("maps/WALL.jpg");
    full.environment();
    full.light("key", 1, 2, 3, 1, 1, 1);
    full.light("fill", -1, 2, 3, 0.5f, 0.5f, 0.5f);
    full.light("back", 0, 2, -3, 0.2f, 0.2f, 0.2f);
    full.camera("cam", "target", 0, 1, 10);
    full.cameraKeys({{0, 0, 1, 10}, {30, 0, 1, 5}});
    full.id(0x7000);
    full.id(0);
    full.end();
    save(dir, "full.t3d", full.bytes());

    std::vector<unsigned char> cut(full.bytes().begin(), full.bytes().begin() + full.bytes().size() / 2);
    save(dir, "cut.t3d", cut);

    T3dWriter empty;
    empty.signature();
    empty.end();
    save(dir, "empty.t3d", empty.bytes());

    // More lights than slots, chunks before their counts and objects,
    // texture pairs for more faces than there are, faces past the vertices.
    T3dWriter broken;
    broken.signature();
    for (int i = 0; i < 9; ++i)
        broken.light("l", 0, 0, 0, 1, 1, 1);
    broken.objectName("orphan");
    broken.materialName("orphan");
    broken.camera("orphan", "none", 0, 0, 0);
    broken.cameraKeys({{0, 0, 0, 0}});
    broken.newObject();
    broken.vertices({0, 0, 0, 1, 0, 0, 0, 1, 0});
    broken.faces({0, 1, 2, 2, 1, 5});
    broken.texCoordsByFace({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
    broken.materialId(-3);
    broken.id(T3dWriter::FACES);
    broken.rawInt(1000000);
    save(dir, "broken.t3d", broken.bytes());

    std::vector<unsigned char> badSignature = empty.bytes();
    badSignature[15] = '!';
    save(dir, "signature.t3d", badSignature);
}

void jpegSeeds(const std::string& dir)
{
    struct Mode {
        const char* name;
        int width, height;
        bool gray, progressive;
        int restartRows, quality;
    };
    const Mode modes[] = {
        {"1x1.jpg", 1, 1, false, false, 0, 75},
        {"gray.jpg", 2, 2, true, false, 0, 75},
        {"progressive.jpg", 16, 16, false, true, 0, 75},
        {"restart.jpg", 33, 17, false, false, 1, 90},
        {"fine.jpg", 8, 8, false, false, 0, 100},
    };
    for (const Mode& m : modes) {
        const std::string path = dir + "/" + m.name;
        if (!fuzz::writeJpeg(path.c_str(), m.width, m.height, m.gray, m.progressive, m.restartRows, m.quality)) {
            std::fprintf(stderr, "fuzz seeds: cannot write %s\n", path.c_str());
            s_ok = false;
        }
    }
}

void dataPathSeeds(const std::string& dir)
{
    // First byte: bit 0 picks the absolute data folder, bits 1..4 the buffer size.
    struct Seed {
        const char* file;
        unsigned char select;
        const char* name;
    };
    const Seed seeds[] = {
        {"plain", 0, "font.jpg"},
        {"case", 1, "MAPS\\wall.JPG"},
        {"deep", 0, "sub/deeper/stone.jpg"},
        {"drive", 1, "C:\\pics\\x.jpg"},
        {"parent", 0, "..\\..\\secret.jpg"},
        {"absolute", 1, "/etc/passwd"},
        {"dots", 0, "Maps/./../Wall.jpg"},
        {"small", 2 * 6, "Maps/Wall.jpg"},
        {"exact", 2 * 13, "Sub/Deeper/Stone.JPG"},
        {"onlyparent", 0, ".."},
    };
    for (const Seed& s : seeds) {
        std::vector<unsigned char> bytes(1, s.select);
        bytes.insert(bytes.end(), s.name, s.name + std::string(s.name).size());
        save(dir, s.file, bytes);
    }
}

std::string folder(const std::string& root, const char* target)
{
    const std::string dir = root + "/" + target;
    ::mkdir(dir.c_str(), 0755);
    return dir;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ostravelle_fuzz_seeds FOLDER\n");
        return 2;
    }
    const std::string root = argv[1];
    ::mkdir(root.c_str(), 0755);
    g3dSeeds(folder(root, "g3d_reader"));
    t3dSeeds(folder(root, "t3d_reader"));
    jpegSeeds(folder(root, "jpeg_decode"));
    dataPathSeeds(folder(root, "data_path"));
    return s_ok ? 0 : 1;
}
