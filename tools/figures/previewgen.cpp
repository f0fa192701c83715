// Writes the home screen's content into an assets folder: the three hero previews (rigid-part puppets
// built on the level figures' rig), their idle and show-off clips and controllers, the Voltclad and
// Loomstrider materials, and the backdrops the background manager switches (one per skin of each
// playable hero, one for Loomstrider). The written JSON is checked in; run again after a change here:
//   previewgen <assets folder>
// It reuses the level figures' builders (the pawn, clips, keys), so a preview has the same bones and
// bone paths as the figure a level shows.
#define main figuregen_main
#include "figuregen.cpp"
#undef main

#include <functional>
#include <set>

namespace {

// ---- editing a built figure ----------------------------------------------------------------------

// Every node in the tree, depth first.
void ForEachNode(json& node, const std::function<void(json&)>& fn) {
    fn(node);
    if (node.contains("children"))
        for (json& c : node["children"]) ForEachNode(c, fn);
}

json* FindNode(json& node, const std::string& name) {
    if (node.value("name", "") == name) return &node;
    if (node.contains("children"))
        for (json& c : node["children"])
            if (json* f = FindNode(c, name)) return f;
    return nullptr;
}

void RemoveNamed(json& node, const std::set<std::string>& names) {
    if (!node.contains("children")) return;
    json kept = json::array();
    for (json& c : node["children"])
        if (!names.count(c.value("name", ""))) {
            RemoveNamed(c, names);
            kept.push_back(std::move(c));
        }
    node["children"] = std::move(kept);
}

void RemoveComponents(json& node, const std::set<std::string>& types) {
    json kept = json::array();
    for (json& c : node["components"])
        if (!types.count(c.value("type", ""))) kept.push_back(std::move(c));
    node["components"] = std::move(kept);
}

json& Children(json& node) {
    if (!node.contains("children")) node["children"] = json::array();
    return node["children"];
}

// The level figure made a display piece: no main body (it would fall), no level behaviour, no limb tags
// (a preview is never hit); the box stays as the collider the player drags across; the bones keep their
// bodies and joints, which the preview switches off as it starts.
json PreviewOf(json figure, const std::string& name, const std::string& previewType, int hero, const std::string& controller,
               bool bonesColliding) {
    figure["name"] = name;
    figure.erase("tag");
    RemoveComponents(figure, {"Rigidbody", "Duskhand", "AimIK"});
    for (json& c : figure["components"])
        if (c["type"] == "Animator") c["controller"] = controller;
    figure["components"].push_back({{"type", previewType}, {"ragDollRig", "#rig"}, {"hero", hero}});
    figure["components"].push_back({{"type", "RotateHeroPreview"}, {"rotateActive", true}});
    ForEachNode(figure["children"][0], [&](json& n) {
        if (!n.contains("components")) return;
        n.erase("tag");
        RemoveComponents(n, {"BodyPart"});
        if (!bonesColliding)
            for (json& c : n["components"]) {
                const std::string t = c["type"];
                if (t == "BoxCollider" || t == "SphereCollider" || t == "CapsuleCollider") c["enabled"] = false;
            }
    });
    return figure;
}

constexpr double kHeroSize = 1.1;

json DuskhandPreviewPrefab() {
    const Look look{Kind::Duskhand, "Duskhand", "", "Materials/Figure_Duskhand_0", kHeroSize};
    return PreviewOf(MakeFigure(look), "Preview_Duskhand", "DuskhandPreview", 0, "Anim/Preview_Duskhand", true);
}

// Voltclad: an armoured pawn with a visor, shoulder plates, a jet pack and the arm cannon on its right
// forearm. The cannon renderer is "arm_cannon", which keeps its own metal unless a skin brings one.
json VoltcladFigure() {
    const double s = kHeroSize;
    const std::string M = "Materials/Preview_Voltclad_0";
    json fig = MakeFigure({Kind::Duskhand, "Voltclad", "", M, s});
    RemoveNamed(fig, {"disc_geo", "disc_hub_geo", "band_geo", "handPosition"});
    json& head = *FindNode(fig, Bone("Head_M"));
    const double headY = 0.31 * s;
    for (int face : {-1, 1})
        Children(head).push_back(Mesh("visor_geo", "Box", V3(0, headY + 0.03 * s, face * 0.24 * s), V3(0.42 * s, 0.12 * s, 0.1 * s), M, "#1c2430"));
    Children(head).push_back(Mesh("crest_geo", "Box", V3(0, headY + 0.29 * s, 0), V3(0.07 * s, 0.09 * s, 0.4 * s), M, "#f2d64b"));
    json& chest = *FindNode(fig, Bone("Spine1_M"));
    Children(chest).push_back(Mesh("chest_plate_geo", "Box", V3(0, 0.26 * s, 0), V3(0.4 * s, 0.22 * s, 0.4 * s), M, "#e6e6e6"));
    Children(chest).push_back(Mesh("bolt_geo", "Box", V3(0, 0.27 * s, -0.205 * s), V3(0.08 * s, 0.14 * s, 0.02 * s), M, "#f2d64b", V3(0, 0, 25)));
    for (int side : {-1, 1})
        Children(chest).push_back(Mesh("jet_geo", "Cylinder", V3(side * 0.09 * s, 0.2 * s, 0.22 * s), V3(0.12 * s, 0.14 * s, 0.12 * s), M, "#8a8a8a"));
    for (const char* sh : {"Shoulder_L", "Shoulder_R"}) {
        json& shoulder = *FindNode(fig, Bone(sh));
        Children(shoulder).push_back(Mesh("pad_geo", "Sphere", V3(0, 0.02 * s, 0), V3(0.2 * s, 0.14 * s, 0.2 * s), M, "#e6e6e6"));
    }
    // The cannon sleeves the forearm and reaches past the hand.
    json& fore = *FindNode(fig, Bone("Elbow_R"));
    Children(fore).push_back(Mesh("arm_cannon", "Cylinder", V3(0, -0.18 * s, 0), V3(0.19 * s, 0.15 * s, 0.19 * s), "Materials/Preview_Voltclad_Cannon"));
    Children(fore).push_back(Mesh("cannon_muzzle_geo", "Cylinder", V3(0, -0.34 * s, 0), V3(0.13 * s, 0.02 * s, 0.13 * s), M, "#2a2a2a"));
    RemoveNamed(fore, {"hand_r_geo"});
    return fig;
}

json VoltcladPreviewPrefab() { return PreviewOf(VoltcladFigure(), "Preview_Voltclad", "VoltcladPreview", 1, "Anim/Preview_Voltclad", true); }

// Loomstrider: a masked weaver with big lenses for eyes, silk bands across the chest and a spool on
// its back. Shown only on the home screen; its bones never collide.
json LoomstriderPreviewPrefab() {
    const double s = kHeroSize;
    const std::string M = "Materials/Preview_Loomstrider";
    json fig = MakeFigure({Kind::Duskhand, "Loomstrider", "", M, s});
    RemoveNamed(fig, {"disc_geo", "disc_hub_geo", "band_geo", "handPosition", "eye_geo"});
    json& head = *FindNode(fig, Bone("Head_M"));
    const double headY = 0.31 * s;
    for (int face : {-1, 1})
        for (int side : {-1, 1}) {
            const double x = side * 0.11 * s, z = face * 0.245 * s;
            Children(head).push_back(Mesh("lens_geo", "Sphere", V3(x, headY + 0.04 * s, z), V3(0.17 * s, 0.2 * s, 0.06 * s), M, "#f4f4f8",
                                          V3(0, 0, side * -20)));
            Children(head).push_back(Mesh("lens_rim_geo", "Sphere", V3(x, headY + 0.04 * s, z - face * 0.01 * s), V3(0.2 * s, 0.23 * s, 0.05 * s), M,
                                          "#202020", V3(0, 0, side * -20)));
        }
    json& chest = *FindNode(fig, Bone("Spine1_M"));
    for (int i = 0; i < 3; ++i)
        Children(chest).push_back(Mesh("silk_geo", "Box", V3(0, 0.12 * s + i * 0.09 * s, 0), V3(0.5 * s, 0.018 * s, 0.36 * s), M, "#e8e0f0"));
    Children(chest).push_back(Mesh("spool_geo", "Cylinder", V3(0, 0.24 * s, 0.21 * s), V3(0.22 * s, 0.08 * s, 0.22 * s), M, "#c0a070", V3(90, 0, 0)));
    return PreviewOf(fig, "Preview_Loomstrider", "LoomstriderPreview", 2, "Anim/Preview_Loomstrider", false);
}

// ---- clips ---------------------------------------------------------------------------------------

std::vector<std::pair<std::string, Clip>> PreviewClips() {
    std::vector<std::pair<std::string, Clip>> out;
    auto add = [&](const std::string& name, Clip c) { out.emplace_back(name, std::move(c)); };
    const double h = kHeroSize;
    const double rest = 0.62 * h;

    // Duskhand's cool poses (the character data's IsCool clips; one is picked each time).
    // Cool1 (the controller's own, which a picked pose replaces): the disc twirled overhead.
    auto twirl = [&] {
        Clip c(1.2, false);
        c.Rot("Shoulder_R", {{0, 0, 0, 14}, {0.4, 0, 0, 165}, {0.8, 0, 0, 120}, {1.2, 0, 0, 14}});
        c.Rot("Elbow_R", {{0, 0, 0, 25}, {0.4, 0, 0, -20}, {0.8, 0, 0, 30}, {1.2, 0, 0, 25}});
        c.Rot("Head_M", {{0, 0, 0, 0}, {0.4, 0, 0, 10}, {1.2, 0, 0, 0}});
        c.Pos("Root_M", Bob(h, 1.2, 0.05));
        return c;
    };
    add("Preview_Duskhand/Cool1", twirl());
    // Arms crossed, chin up, a slow nod.
    {
        Clip c(1.6, false);
        c.Rot("Shoulder_R", {{0, 0, 0, 14}, {0.3, 0, 0, 40}, {1.3, 0, 0, 40}, {1.6, 0, 0, 14}});
        c.Rot("Elbow_R", {{0, 0, 0, 25}, {0.3, 0, 0, -110}, {1.3, 0, 0, -110}, {1.6, 0, 0, 25}});
        c.Rot("Shoulder_L", {{0, 0, 0, -6}, {0.3, 0, 0, -40}, {1.3, 0, 0, -40}, {1.6, 0, 0, -6}});
        c.Rot("Elbow_L", {{0, 0, 0, 0}, {0.3, 0, 0, 110}, {1.3, 0, 0, 110}, {1.6, 0, 0, 0}});
        c.Rot("Head_M", {{0, 0, 0, 0}, {0.3, -12, 0, 0}, {0.8, -4, 0, 0}, {1.1, -12, 0, 0}, {1.6, 0, 0, 0}});
        c.Rot("Hip_L", {{0, 0, 0, 0}, {0.3, 0, 0, -8}, {1.3, 0, 0, -8}, {1.6, 0, 0, 0}});
        c.Rot("Hip_R", {{0, 0, 0, 0}, {0.3, 0, 0, 8}, {1.3, 0, 0, 8}, {1.6, 0, 0, 0}});
        add("Preview_Duskhand_Cool2", std::move(c));
    }
    // The disc tossed up and caught behind the back, with a little hop.
    {
        Clip c(1.0, false);
        c.Rot("Shoulder_R", {{0, 0, 0, 14}, {0.25, 0, 0, 170}, {0.55, 0, 0, 60}, {0.8, 0, 0, -30}, {1.0, 0, 0, 14}});
        c.Rot("Elbow_R", {{0, 0, 0, 25}, {0.25, 0, 0, 0}, {0.55, 0, 0, 40}, {0.8, 0, 0, 60}, {1.0, 0, 0, 25}});
        c.Rot("Spine1_M", {{0, 0, 0, 0}, {0.25, -6, 0, 0}, {0.8, 0, 0, -6}, {1.0, 0, 0, 0}});
        c.Pos("Root_M", {{0, 0, rest, 0}, {0.35, 0, rest + 0.12 * h, 0}, {0.6, 0, rest, 0}, {1.0, 0, rest, 0}});
        add("Preview_Duskhand_Cool3", std::move(c));
    }

    // Voltclad idle: the cannon arm held at the ready, a hum of the shoulders.
    {
        Clip c(1.6, true);
        c.Pos("Root_M", Bob(h, 1.6, -0.008));
        c.SwingZ("Spine1_M", 0, 2).SwingZ("Head_M", -2, 2);
        c.SwingZ("Shoulder_L", -6, -10);
        c.SwingZ("Shoulder_R", 20, 24).SwingZ("Elbow_R", 60, 64);
        add("Preview_Voltclad_Idle", std::move(c));
    }
    // Voltclad flies: up off the ground, a hover with the cannon forward and the legs trailing, and down
    // again by the end of its 4 seconds.
    {
        Clip c(4.0, false);
        const double up = rest + 1.2 * h;
        c.Pos("Root_M", {{0, 0, rest, 0}, {0.6, 0, up, 0}, {1.4, 0, up + 0.08 * h, 0}, {2.2, 0, up - 0.04 * h, 0},
                         {3.0, 0, up + 0.06 * h, 0}, {3.5, 0, up, 0}, {4.0, 0, rest, 0}});
        c.Rot("Root_M", {{0, 0, 0, 0}, {0.6, 0, 0, -12}, {3.4, 0, 0, -12}, {4.0, 0, 0, 0}});
        c.Rot("Shoulder_R", {{0, 0, 0, 20}, {0.6, 0, 0, 95}, {3.4, 0, 0, 95}, {4.0, 0, 0, 20}});
        c.Rot("Elbow_R", {{0, 0, 0, 60}, {0.6, 0, 0, 0}, {3.4, 0, 0, 0}, {4.0, 0, 0, 60}});
        c.Rot("Shoulder_L", {{0, 0, 0, -6}, {0.6, 0, 0, -35}, {3.4, 0, 0, -35}, {4.0, 0, 0, -6}});
        c.Rot("Hip_L", {{0, 0, 0, 0}, {0.6, 0, 0, 10}, {2.0, 0, 0, 16}, {3.4, 0, 0, 10}, {4.0, 0, 0, 0}});
        c.Rot("Hip_R", {{0, 0, 0, 0}, {0.6, 0, 0, 4}, {2.0, 0, 0, 10}, {3.4, 0, 0, 4}, {4.0, 0, 0, 0}});
        c.Rot("Knee_L", {{0, 0, 0, 0}, {0.6, 0, 0, -25}, {3.4, 0, 0, -25}, {4.0, 0, 0, 0}});
        c.Rot("Knee_R", {{0, 0, 0, 0}, {0.6, 0, 0, -15}, {3.4, 0, 0, -15}, {4.0, 0, 0, 0}});
        add("Preview_Voltclad_Fly", std::move(c));
    }

    // Loomstrider idle: a weaver's fidget, fingers working an invisible thread.
    {
        Clip c(2.0, true);
        c.Pos("Root_M", Bob(h, 2.0, -0.01));
        c.SwingZ("Head_M", -4, 4).SwingZ("Spine1_M", -1, 1);
        c.SwingZ("Shoulder_L", -20, -26).SwingZ("Elbow_L", 60, 75);
        c.SwingZ("Shoulder_R", 20, 26).SwingZ("Elbow_R", -75, -60);
        add("Preview_Loomstrider_Idle", std::move(c));
    }
    // Loomstrider dances: four beats of a side step with the arms rolling, 3.125 seconds in all.
    {
        const double beat = 3.125 / 4;
        Clip c(beat, true);
        c.Pos("Root_M", {{0, -0.06 * h, rest, 0}, {beat / 4, 0, rest - 0.05 * h, 0}, {beat / 2, 0.06 * h, rest, 0},
                         {beat * 3 / 4, 0, rest - 0.05 * h, 0}, {beat, -0.06 * h, rest, 0}});
        c.SwingZ("Spine1_M", -12, 12).SwingZ("Head_M", 10, -10);
        c.SwingZ("Shoulder_L", -150, -60).SwingZ("Shoulder_R", 60, 150);
        c.SwingZ("Elbow_L", 30, -20).SwingZ("Elbow_R", 20, -30);
        c.SwingZ("Hip_L", -15, 5).SwingZ("Hip_R", -5, 15);
        c.SwingZ("Knee_L", 0, 25).SwingZ("Knee_R", -25, 0);
        add("Preview_Loomstrider_Dance", std::move(c));
    }
    return out;
}

// ---- backdrops -----------------------------------------------------------------------------------

struct Rgb {
    double r, g, b;
};
Rgb Hex(const std::string& h) {
    auto byte = [&](int i) { return std::stoi(h.substr(1 + 2 * i, 2), nullptr, 16) / 255.0; };
    return {byte(0), byte(1), byte(2)};
}
std::string ToHex(Rgb c) {
    char buf[8];
    auto b = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", b(c.r), b(c.g), b(c.b));
    return buf;
}
Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

const std::string kBackdrop = "Materials/Preview_Backdrop";
// Behind the level: the sky at z 5, each layer in front of it a little nearer the camera.
constexpr double kSkyZ = 5.0;
constexpr double kWidth = 14.0, kHeight = 16.0;

json Piece(const std::string& name, const std::string& mesh, json position, json scale, const std::string& color, json rotation = nullptr) {
    return Mesh(name, mesh, std::move(position), std::move(scale), kBackdrop, color, std::move(rotation));
}

// A calm vertical gradient of horizontal bands, top colour to bottom colour.
void Sky(json& bg, const std::string& top, const std::string& bottom, int bands = 10) {
    const double h = kHeight / bands;
    for (int i = 0; i < bands; ++i) {
        const double y = kHeight / 2 - h * (i + 0.5);
        Children(bg).push_back(Piece("sky_band", "Quad", V3(0, y, kSkyZ), V3(kWidth, h + 0.02, 1), ToHex(Mix(Hex(top), Hex(bottom), i / double(bands - 1)))));
    }
}
// A disc facing the camera (a sun, a moon, a glow).
json Disc(const std::string& name, double x, double y, double z, double d, const std::string& color) {
    return Piece(name, "Cylinder", V3(x, y, z), V3(d, 0.01, d), color, V3(90, 0, 0));
}
// A low rounded hill along the bottom.
json Hill(double x, double y, double w, double hgt, double z, const std::string& color) {
    return Piece("hill", "Sphere", V3(x, y, z), V3(w, hgt, 0.2), color);
}

json Backdrop(const std::string& name, const std::string& id) {
    json bg = Node(name, V3(0, 0, 0));
    bg["id"] = id;
    bg["active"] = false;
    bg.erase("components");
    return bg;
}

// Duskhand's four: dusk over hills (blue), a pine wood (green), dunes under a big sun (orange), a starry
// night (purple).
json DuskhandBackdrop(int skin) {
    json bg = Backdrop("Duskhand_" + std::to_string(skin), "duskhand" + std::to_string(skin));
    const double z = kSkyZ - 0.1;
    switch (skin) {
        case 0:
            Sky(bg, "#1f3a6b", "#f2a86b");
            Children(bg).push_back(Disc("sun", 1.8, -3.2, z, 2.2, "#ffd28a"));
            Children(bg).push_back(Hill(-3.0, -6.4, 9, 3.0, z - 0.1, "#2b3d5c"));
            Children(bg).push_back(Hill(3.5, -6.8, 10, 3.2, z - 0.2, "#22304a"));
            break;
        case 1:
            Sky(bg, "#8fd3c7", "#e4f4e0");
            for (int i = 0; i < 7; ++i) {
                const double x = -6 + i * 2.0 + (i % 2) * 0.5, base = -5.0 - (i % 3) * 0.4;
                for (int tier = 0; tier < 3; ++tier)
                    Children(bg).push_back(Piece("pine", "Box", V3(x, base + tier * 0.7, z - 0.1), V3(1.4 - tier * 0.35, 0.9 - tier * 0.1, 0.2), "#2f7d55",
                                                 V3(0, 0, 45)));
                Children(bg).push_back(Piece("trunk", "Box", V3(x, base - 0.9, z - 0.05), V3(0.25, 0.8, 0.2), "#6b4a2f"));
            }
            Children(bg).push_back(Piece("meadow", "Quad", V3(0, -7.0, z - 0.2), V3(kWidth, 2.6, 1), "#5fae6e"));
            break;
        case 2:
            Sky(bg, "#f6c453", "#fbe7b5");
            Children(bg).push_back(Disc("sun", -1.5, 2.5, z, 3.6, "#fff2c4"));
            Children(bg).push_back(Hill(-4, -6.0, 10, 3.2, z - 0.1, "#e3a25a"));
            Children(bg).push_back(Hill(4, -6.6, 11, 3.4, z - 0.2, "#d08a45"));
            break;
        default:
            Sky(bg, "#120d2e", "#5a3a8c");
            Children(bg).push_back(Disc("moon", 2.2, 4.2, z, 1.8, "#f3efe0"));
            for (int i = 0; i < 18; ++i) {
                const double x = -6.5 + std::fmod(i * 3.7, 13.0), y = 0.5 + std::fmod(i * 2.3, 7.0);
                Children(bg).push_back(Disc("star", x, y, z, 0.12 + (i % 3) * 0.05, "#fff8d0"));
            }
            Children(bg).push_back(Hill(0, -7.0, 16, 3.0, z - 0.1, "#24173f"));
            break;
    }
    return bg;
}

// Voltclad's four: a skyline at sunset (red), a storm with lightning (blue), power pylons at noon
// (yellow), a neon night (gunmetal).
json VoltcladBackdrop(int skin) {
    json bg = Backdrop("Voltclad_" + std::to_string(skin), "voltclad" + std::to_string(skin));
    const double z = kSkyZ - 0.1;
    auto skyline = [&](const std::string& color, const std::string& window) {
        for (int i = 0; i < 9; ++i) {
            const double w = 1.0 + (i % 3) * 0.35, hgt = 2.5 + std::fmod(i * 1.7, 3.5), x = -6.5 + i * 1.6;
            Children(bg).push_back(Piece("tower", "Box", V3(x, -7.0 + hgt / 2, z - 0.1), V3(w, hgt, 0.2), color));
            for (int row = 0; row < static_cast<int>(hgt / 0.8); ++row)
                Children(bg).push_back(Piece("window", "Quad", V3(x, -6.6 + row * 0.8, z - 0.25), V3(w * 0.5, 0.18, 1), window));
        }
    };
    switch (skin) {
        case 0:
            Sky(bg, "#5a1f2e", "#f28a5a");
            Children(bg).push_back(Disc("sun", 0, -1.8, z, 2.6, "#ffcf8a"));
            skyline("#3a1822", "#f7b26a");
            break;
        case 1:
            Sky(bg, "#1d2b45", "#5f86b8");
            for (int i = 0; i < 3; ++i) {
                const double x = -3.5 + i * 3.5, y = 3.0 - (i % 2) * 1.2;
                Children(bg).push_back(Piece("cloud", "Sphere", V3(x, y + 1.4, z - 0.05), V3(3.2, 1.2, 0.2), "#3a4a66"));
                Children(bg).push_back(Piece("bolt", "Box", V3(x - 0.2, y, z - 0.1), V3(0.16, 1.4, 0.2), "#f2e66b", V3(0, 0, 20)));
                Children(bg).push_back(Piece("bolt", "Box", V3(x + 0.1, y - 1.1, z - 0.1), V3(0.16, 1.2, 0.2), "#f2e66b", V3(0, 0, -25)));
            }
            skyline("#18223a", "#9cc8f2");
            break;
        case 2:
            Sky(bg, "#7cc4f2", "#f6f0c8");
            for (int i = 0; i < 3; ++i) {
                const double x = -4.5 + i * 4.5;
                Children(bg).push_back(Piece("pylon", "Box", V3(x, -3.5, z - 0.1), V3(0.25, 7.0, 0.2), "#5a5a5a"));
                Children(bg).push_back(Piece("pylon_arm", "Box", V3(x, -0.6, z - 0.1), V3(1.8, 0.18, 0.2), "#5a5a5a"));
                Children(bg).push_back(Piece("pylon_arm", "Box", V3(x, -1.5, z - 0.1), V3(1.3, 0.15, 0.2), "#5a5a5a"));
            }
            for (double y : {-0.5, -1.4})
                Children(bg).push_back(Piece("wire", "Box", V3(0, y - 0.15, z - 0.15), V3(kWidth, 0.04, 0.2), "#3a3a3a"));
            Children(bg).push_back(Piece("field", "Quad", V3(0, -7.0, z - 0.2), V3(kWidth, 2.4, 1), "#e6c65a"));
            break;
        default:
            Sky(bg, "#14161c", "#33394a");
            skyline("#0c0e14", "#59f2e6");
            for (int i = 0; i < 4; ++i)
                Children(bg).push_back(Piece("neon", "Box", V3(-5 + i * 3.3, 1.5 + (i % 2), z - 0.3), V3(1.6, 0.1, 0.2), i % 2 ? "#f25ad0" : "#59f2e6"));
            break;
    }
    return bg;
}

// Loomstrider's one: a dew-lit web strung across a twilight sky.
json LoomstriderBackdrop() {
    json bg = Backdrop("Loomstrider", "loomstrider");
    const double z = kSkyZ - 0.1;
    Sky(bg, "#2a1f4a", "#b08ad0");
    const double cx = 0.8, cy = 2.4;
    const int spokes = 12;
    for (int i = 0; i < spokes; ++i) {
        const double a = 180.0 * i / spokes;
        Children(bg).push_back(Piece("web_spoke", "Box", V3(cx, cy, z - 0.1), V3(0.035, 11.0, 0.05), "#e8e4f4", V3(0, 0, a)));
    }
    // The spiral: short strands between neighbouring spokes, ring after ring.
    for (int ring = 1; ring <= 5; ++ring) {
        const double r = ring * 0.9;
        for (int i = 0; i < spokes * 2; ++i) {
            const double a0 = M_PI * i / spokes, a1 = M_PI * (i + 1) / spokes;
            const double x0 = cx + r * std::cos(a0), y0 = cy + r * std::sin(a0), x1 = cx + r * std::cos(a1), y1 = cy + r * std::sin(a1);
            const double len = std::hypot(x1 - x0, y1 - y0), angle = std::atan2(y1 - y0, x1 - x0) * 180.0 / M_PI;
            Children(bg).push_back(Piece("web_strand", "Box", V3((x0 + x1) / 2, (y0 + y1) / 2, z - 0.12), V3(len + 0.02, 0.03, 0.05), "#d8d0ec",
                                         V3(0, 0, angle)));
        }
    }
    Children(bg).push_back(Disc("moon", -2.6, 5.0, z, 1.2, "#f4eefc"));
    Children(bg).push_back(Hill(0, -7.2, 16, 3.2, z - 0.2, "#1e1636"));
    return bg;
}

json BackgroundsPrefab() {
    json root = Node("Backgrounds", V3(0, 0, 0));
    json bgManager = {{"type", "BgManager"}, {"duskhandBG", json::array()}, {"voltcladBG", json::array()}, {"loomstriderBG", "#loomstrider"}};
    for (int i = 0; i < 4; ++i) {
        root["children"].push_back(DuskhandBackdrop(i));
        bgManager["duskhandBG"].push_back("#duskhand" + std::to_string(i));
    }
    for (int i = 0; i < 4; ++i) {
        root["children"].push_back(VoltcladBackdrop(i));
        bgManager["voltcladBG"].push_back("#voltclad" + std::to_string(i));
    }
    root["children"].push_back(LoomstriderBackdrop());
    root["components"].push_back(bgManager);
    return root;
}

const std::vector<std::string> kVoltcladSkins = {"#d94a3a", "#2a9df4", "#f2c230", "#4a5262"};

}  // namespace

// voltcladgen.cpp builds on these builders and brings its own main.
#ifndef PREVIEWGEN_NO_MAIN
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: previewgen <assets folder>\n";
        return 2;
    }
    const fs::path assets = argv[1];
    bool ok = true;
    auto material = [&](const std::string& name, json m) { ok = Write(assets / "Materials" / ("Preview_" + name + ".json"), m) && ok; };
    for (size_t i = 0; i < kVoltcladSkins.size(); ++i) material("Voltclad_" + std::to_string(i), {{"color", kVoltcladSkins[i]}, {"lit", true}});
    material("Voltclad_Cannon", {{"color", "#8a949e"}, {"lit", true}});
    material("Loomstrider", {{"color", "#6b2fa3"}, {"lit", true}});
    // The backdrops are flat colour: every piece tints this white, unlit.
    material("Backdrop", {{"color", "#ffffff"}, {"lit", false}});

    const fs::path home = assets / "Prefabs" / "Home";
    ok = Write(home / "Preview_Duskhand.json", DuskhandPreviewPrefab()) && ok;
    ok = Write(home / "Preview_Voltclad.json", VoltcladPreviewPrefab()) && ok;
    ok = Write(home / "Preview_Loomstrider.json", LoomstriderPreviewPrefab()) && ok;
    ok = Write(home / "Backgrounds.json", BackgroundsPrefab()) && ok;

    for (const auto& [name, clip] : PreviewClips()) ok = Write(assets / "Anim" / "Clips" / (name + ".json"), clip.ToJson()) && ok;
    // Duskhand's cool state plays the clip named Cool1: the slot a picked pose replaces.
    ok = Write(assets / "Anim" / "Preview_Duskhand.json",
               Controller({State("Cool", "Anim/Clips/Preview_Duskhand/Cool1", "IsCool"), State("Idle", "Duskhand_Idle", "IsIdle")})) &&
         ok;
    ok = Write(assets / "Anim" / "Preview_Voltclad.json",
               Controller({State("Fly", "Preview_Voltclad_Fly", "IsFly"), State("Idle", "Preview_Voltclad_Idle", "IsIdle")})) &&
         ok;
    ok = Write(assets / "Anim" / "Preview_Loomstrider.json",
               Controller({State("Dance", "Preview_Loomstrider_Dance", "IsDance"), State("Idle", "Preview_Loomstrider_Idle", "IsIdle")})) &&
         ok;
    return ok ? 0 : 1;
}
#endif  // PREVIEWGEN_NO_MAIN
