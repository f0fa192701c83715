// Writes the figures' content into an assets folder: the rigid-part puppet prefabs (Duskhand, the enemy,
// the hostage, the Lenshead hostage), their keyframed clips and animator controllers, the figure
// materials and the character data that names them. The written JSON is checked in; run this tool
// again after changing a figure here:  figuregen <assets folder>
//
// Every figure is a toy pawn: a big head (about a third of its height), a short body, capsule limbs.
// The root object stands at the feet and carries the main body and box collider; below it the rig of
// eleven bones, each a rigid body with a collider and a joint to its parent bone, with the meshes as
// children of the bones. Heads have a face on both sides, so a hero turned about the vertical axis to
// aim the other way still shows one to the camera.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// ---- small helpers -------------------------------------------------------------------------------

double R3(double v) { return std::round(v * 1000.0) / 1000.0; }
json V3(double x, double y, double z) { return json::array({R3(x), R3(y), R3(z)}); }

const std::string kRig = "pawnfig_3D_rig:";
std::string Bone(const std::string& name) { return kRig + name; }

// Rigid-body constraint bits: the main body stands upright in the play plane; the bones turn only in it.
constexpr int kMainConstraints = 8 | 16 | 32 | 64;  // freeze z position, every rotation
constexpr int kBoneConstraints = 8 | 16 | 32;       // freeze z position, rotation about x and y

json Node(const std::string& name, json position, const std::string& tag = "") {
    json n = {{"name", name}, {"transform", {{"position", std::move(position)}}}, {"components", json::array()}, {"children", json::array()}};
    if (!tag.empty()) n["tag"] = tag;
    return n;
}

// A mesh part under a bone: a primitive, its offset, rotation and size, a colour multiplier.
json Mesh(const std::string& name, const std::string& mesh, json position, json scale, const std::string& material,
          const std::string& color = "", json rotation = nullptr) {
    json n = Node(name, std::move(position));
    n["transform"]["scale"] = std::move(scale);
    if (!rotation.is_null()) n["transform"]["rotation"] = std::move(rotation);
    json r = {{"type", "MeshRenderer"}, {"mesh", mesh}, {"material", material}};
    if (!color.empty()) r["color"] = color;
    n["components"].push_back(r);
    n.erase("children");
    return n;
}

// ---- the figure ----------------------------------------------------------------------------------

enum class Kind { Duskhand, Enemy, Hostage, Lenshead };

struct Look {
    Kind kind;
    std::string name;      // root object name
    std::string tag;       // the main collider's tag
    std::string material;  // template material (the dressing at start replaces it)
    double s;              // size factor (the hero a little larger)
};

// Joint limits in degrees.
json CharacterJointTo(const std::string& parentId, double swing, double twist = 10) {
    return {{"type", "CharacterJoint"}, {"connectedBody", "#" + parentId}, {"anchor", V3(0, 0, 0)}, {"axis", V3(0, 1, 0)},
            {"swingAxis", V3(0, 0, 1)},   {"swing1Limit", swing},           {"swing2Limit", swing},    {"lowTwistLimit", -twist},
            {"highTwistLimit", twist}};
}
json HingeTo(const std::string& parentId, double minLimit, double maxLimit) {
    return {{"type", "HingeJoint"}, {"connectedBody", "#" + parentId}, {"anchor", V3(0, 0, 0)}, {"axis", V3(0, 0, 1)},
            {"useLimits", true},    {"minLimit", minLimit},            {"maxLimit", maxLimit}};
}
json BoneBody(double mass) {
    return {{"type", "Rigidbody"}, {"mass", mass}, {"drag", 0.2}, {"angularDrag", 0.5}, {"isKinematic", true}, {"constraints", kBoneConstraints}};
}
json Capsule(double cy, double radius, double height) {
    return {{"type", "CapsuleCollider"}, {"center", V3(0, cy, 0)}, {"radius", R3(radius)}, {"height", R3(height)}, {"direction", 1}};
}

// A bone object: tagged as a limb, its body, collider and (for all but the rig root) its joint.
json MakeBone(const std::string& name, const std::string& id, json position, double mass, json collider, json joint) {
    json b = Node(Bone(name), std::move(position), "BodyPart");
    b["id"] = id;
    b["components"].push_back(BoneBody(mass));
    b["components"].push_back(std::move(collider));
    if (!joint.is_null()) b["components"].push_back(std::move(joint));
    b["components"].push_back({{"type", "BodyPart"}});
    return b;
}

// Eyes on both faces of a round head of radius hr, centred at local y cy.
void AddEyes(json& head, const Look& L, double cy, double hr, const std::string& name, const std::string& material, const std::string& tint,
             double out = 0) {
    const double s = L.s;
    for (int face : {-1, 1})
        for (int side : {-1, 1}) {
            const double x = side * 0.1 * s, y = cy + 0.03 * s;
            const double z = face * (std::sqrt(std::max(0.0, hr * hr - x * x - 0.0009 * s * s)) - 0.01 * s + out);
            head["children"].push_back(Mesh(name, "Sphere", V3(x, y, z), V3(0.07 * s, 0.1 * s, 0.05 * s), material, tint));
        }
}

json MakeFigure(const Look& L) {
    const double s = L.s;
    const std::string M = L.material;
    const std::string limbTint = "#d4d4d4", darkTint = "#1a1a1a";

    json root = Node(L.name, V3(0, 0, 0), L.tag);
    // The main body: the figure alive stands on it; the bones follow the clips.
    root["components"].push_back({{"type", "Rigidbody"}, {"mass", 2.0}, {"constraints", kMainConstraints}});
    root["components"].push_back({{"type", "BoxCollider"}, {"center", V3(0, 0.85 * s, 0)}, {"size", V3(0.6 * s, 1.7 * s, 0.5 * s)}});
    json figure = {{"type", L.kind == Kind::Duskhand ? "Duskhand"
                            : L.kind == Kind::Enemy  ? "Enemy"
                            : L.kind == Kind::Lenshead ? "LensheadHostage"
                                                       : "Hostage"},
                   {"ragDollRig", "#rig"}};
    if (L.kind == Kind::Duskhand) figure["handPosition"] = "#hand";
    root["components"].push_back(figure);
    const std::string controller = L.kind == Kind::Duskhand ? "Anim/Duskhand" : L.kind == Kind::Enemy ? "Anim/Enemy" : "Anim/Hostage";
    root["components"].push_back({{"type", "Animator"}, {"controller", controller}});

    // Pelvis: the rig's root bone, free of any joint.
    json pelvis = MakeBone("Root_M", "rig", V3(0, 0.62 * s, 0), 3.0,
                           {{"type", "BoxCollider"}, {"center", V3(0, 0, 0)}, {"size", V3(0.3 * s, 0.18 * s, 0.3 * s)}}, nullptr);
    pelvis["children"].push_back(Mesh("hips_geo", "Box", V3(0, -0.01 * s, 0), V3(0.4 * s, 0.17 * s, 0.3 * s), M, limbTint));

    // Chest.
    json chest = MakeBone("Spine1_M", "spine", V3(0, 0.08 * s, 0), 3.0,
                          {{"type", "BoxCollider"}, {"center", V3(0, 0.2 * s, 0)}, {"size", V3(0.36 * s, 0.38 * s, 0.28 * s)}},
                          CharacterJointTo("rig", 20));
    chest["children"].push_back(Mesh("body_geo", "Capsule", V3(0, 0.22 * s, 0), V3(0.48 * s, 0.26 * s, 0.34 * s), M));

    // Head.
    json head = MakeBone("Head_M", "head", V3(0, 0.42 * s, 0), 1.5,
                         {{"type", "SphereCollider"}, {"center", V3(0, 0.3 * s, 0)}, {"radius", R3(0.27 * s)}}, CharacterJointTo("spine", 35));
    const double headY = 0.31 * s;
    if (L.kind == Kind::Lenshead) {
        // A camera for a head: a box with a lens on each face.
        head["children"].push_back(Mesh("head_geo", "Box", V3(0, headY, 0), V3(0.5 * s, 0.42 * s, 0.4 * s), M));
        for (int face : {-1, 1}) {
            head["children"].push_back(
                Mesh("lens_geo", "Cylinder", V3(0.02 * s, headY, face * 0.21 * s), V3(0.24 * s, 0.03 * s, 0.24 * s), M, "#505860", V3(90, 0, 0)));
            head["children"].push_back(
                Mesh("lens_glass_geo", "Cylinder", V3(0.02 * s, headY, face * 0.235 * s), V3(0.15 * s, 0.01 * s, 0.15 * s), M, darkTint, V3(90, 0, 0)));
        }
        head["children"].push_back(Mesh("flash_geo", "Box", V3(-0.15 * s, headY + 0.24 * s, 0), V3(0.12 * s, 0.07 * s, 0.14 * s), M, limbTint));
    } else {
        head["children"].push_back(Mesh("head_geo", "Sphere", V3(0, headY, 0), V3(0.56 * s, 0.56 * s, 0.56 * s), M));
        if (L.kind == Kind::Enemy) {
            // The villain's mask: a dark band round the eyes, with pale eyes on it. Skins leave it alone.
            head["children"].push_back(Mesh("vessko", "Cylinder", V3(0, headY + 0.03 * s, 0), V3(0.6 * s, 0.065 * s, 0.6 * s),
                                            "Materials/Figure_Enemy_Mask"));
            AddEyes(head, L, headY, 0.3 * s, "vessko", "Materials/Figure_Enemy_Eyes", "", 0.005 * s);
            // A helmet crest.
            head["children"].push_back(Mesh("vessko", "Box", V3(0, headY + 0.27 * s, 0), V3(0.08 * s, 0.1 * s, 0.36 * s),
                                            "Materials/Figure_Enemy_Mask"));
        } else {
            AddEyes(head, L, headY, 0.28 * s, "eye_geo", M, darkTint);
            if (L.kind == Kind::Hostage)  // a cap of hair
                head["children"].push_back(
                    Mesh("hair_geo", "Sphere", V3(0, headY + 0.1 * s, 0), V3(0.6 * s, 0.42 * s, 0.6 * s), M, "#7a6a5a"));
            else  // Duskhand's headband
                head["children"].push_back(
                    Mesh("band_geo", "Cylinder", V3(0, headY + 0.13 * s, 0), V3(0.575 * s, 0.04 * s, 0.575 * s), M, "#5a5a5a"));
        }
    }
    chest["children"].push_back(head);

    // Arms: the right one (at +x) is Duskhand's throwing arm.
    for (int side : {-1, 1}) {
        const std::string sfx = side < 0 ? "L" : "R";
        const std::string lower = side < 0 ? "l" : "r";
        json upper = MakeBone("Shoulder_" + sfx, "shoulder" + sfx, V3(side * 0.27 * s, 0.32 * s, 0), 1.5, Capsule(-0.11 * s, 0.07 * s, 0.3 * s),
                              CharacterJointTo("spine", 80));
        upper["children"].push_back(Mesh("arm_upper_" + lower + "_geo", "Capsule", V3(0, -0.1 * s, 0), V3(0.15 * s, 0.13 * s, 0.15 * s), M, limbTint));
        json fore = MakeBone("Elbow_" + sfx, "elbow" + sfx, V3(0, -0.22 * s, 0), 1.0, Capsule(-0.1 * s, 0.065 * s, 0.28 * s),
                             HingeTo("shoulder" + sfx, -120, 120));
        fore["children"].push_back(Mesh("arm_lower_" + lower + "_geo", "Capsule", V3(0, -0.1 * s, 0), V3(0.14 * s, 0.12 * s, 0.14 * s), M, limbTint));
        fore["children"].push_back(Mesh("hand_" + lower + "_geo", "Sphere", V3(0, -0.22 * s, 0), V3(0.15 * s, 0.15 * s, 0.15 * s), M));
        if (L.kind == Kind::Duskhand && side > 0) {
            json hand = Node("handPosition", V3(0, -0.24 * s, 0));
            hand["id"] = "hand";
            hand.erase("children");
            fore["children"].push_back(hand);
            // The signature disc, held flat to the camera.
            fore["children"].push_back(
                Mesh("disc_geo", "Cylinder", V3(0, -0.26 * s, 0), V3(0.4 * s, 0.025 * s, 0.4 * s), M, "#f0f0f0", V3(90, 0, 0)));
            fore["children"].push_back(
                Mesh("disc_hub_geo", "Cylinder", V3(0, -0.26 * s, 0), V3(0.14 * s, 0.04 * s, 0.14 * s), M, "#404040", V3(90, 0, 0)));
        }
        upper["children"].push_back(fore);
        chest["children"].push_back(upper);
    }
    pelvis["children"].push_back(chest);

    // Legs.
    for (int side : {-1, 1}) {
        const std::string sfx = side < 0 ? "L" : "R";
        const std::string lower = side < 0 ? "l" : "r";
        json thigh = MakeBone("Hip_" + sfx, "hip" + sfx, V3(side * 0.11 * s, -0.06 * s, 0), 2.0, Capsule(-0.13 * s, 0.08 * s, 0.3 * s),
                              CharacterJointTo("rig", 60));
        thigh["children"].push_back(Mesh("leg_upper_" + lower + "_geo", "Capsule", V3(0, -0.13 * s, 0), V3(0.17 * s, 0.14 * s, 0.17 * s), M, limbTint));
        json shin = MakeBone("Knee_" + sfx, "knee" + sfx, V3(0, -0.27 * s, 0), 1.5, Capsule(-0.12 * s, 0.075 * s, 0.27 * s),
                             HingeTo("hip" + sfx, -120, 120));
        shin["children"].push_back(Mesh("leg_lower_" + lower + "_geo", "Capsule", V3(0, -0.12 * s, 0), V3(0.16 * s, 0.12 * s, 0.16 * s), M, limbTint));
        shin["children"].push_back(Mesh("foot_" + lower + "_geo", "Box", V3(0, -0.25 * s, 0), V3(0.17 * s, 0.08 * s, 0.26 * s), M, "#9a9a9a"));
        thigh["children"].push_back(shin);
        pelvis["children"].push_back(thigh);
    }
    root["children"].push_back(pelvis);

    if (L.kind == Kind::Duskhand) {
        // The aim IK: the chest and the throwing arm turn so that the forearm points at the target.
        root["components"].push_back({{"type", "AimIK"},
                                      {"positionWeight", 0.0},
                                      {"bones", json::array({{{"transform", "#spine"}, {"weight", 0.25}},
                                                             {{"transform", "#shoulderR"}, {"weight", 1.0}}})},
                                      {"aimTransform", "#hand"},
                                      {"axis", V3(0, -1, 0)},
                                      {"iterations", 4},
                                      {"enabled", false}});
    }
    return root;
}

// ---- clips ---------------------------------------------------------------------------------------

// Local paths of the bones from the animator (on the figure's root).
std::string PathOf(const std::string& bone) {
    const std::string root = Bone("Root_M"), spine = root + "/" + Bone("Spine1_M");
    if (bone == "Root_M") return root;
    if (bone == "Spine1_M") return spine;
    if (bone == "Head_M") return spine + "/" + Bone("Head_M");
    if (bone == "Shoulder_L" || bone == "Shoulder_R") return spine + "/" + Bone(bone);
    if (bone == "Elbow_L") return spine + "/" + Bone("Shoulder_L") + "/" + Bone("Elbow_L");
    if (bone == "Elbow_R") return spine + "/" + Bone("Shoulder_R") + "/" + Bone("Elbow_R");
    if (bone == "Hip_L" || bone == "Hip_R") return root + "/" + Bone(bone);
    if (bone == "Knee_L") return root + "/" + Bone("Hip_L") + "/" + Bone("Knee_L");
    if (bone == "Knee_R") return root + "/" + Bone("Hip_R") + "/" + Bone("Knee_R");
    std::cerr << "figuregen: unknown bone " << bone << "\n";
    std::exit(1);
}

// Keys of one bone: (time, euler x, y, z) for rotations, (time, x, y, z) for positions.
struct Key {
    double t, x, y, z;
};

class Clip {
public:
    Clip(double length, bool loop) : length_(length), loop_(loop) {}
    Clip& Rot(const std::string& bone, std::vector<Key> keys) {
        Track(bone)["rotation"] = Keys(keys);
        return *this;
    }
    Clip& Pos(const std::string& bone, std::vector<Key> keys) {
        Track(bone)["position"] = Keys(keys);
        return *this;
    }
    // A swing about z between a and b and back over the length (loops seamlessly).
    Clip& SwingZ(const std::string& bone, double a, double b) { return Rot(bone, {{0, 0, 0, a}, {length_ / 2, 0, 0, b}, {length_, 0, 0, a}}); }
    json ToJson() const {
        json tracks = json::array();
        for (const auto& [path, t] : tracks_) {
            json j = t;
            j["path"] = path;
            tracks.push_back(j);
        }
        return {{"length", R3(length_)}, {"loop", loop_}, {"tracks", tracks}};
    }

private:
    json& Track(const std::string& bone) {
        const std::string path = PathOf(bone);
        for (auto& [p, t] : tracks_)
            if (p == path) return t;
        tracks_.emplace_back(path, json::object());
        return tracks_.back().second;
    }
    static json Keys(const std::vector<Key>& keys) {
        json a = json::array();
        for (const Key& k : keys) a.push_back({R3(k.t), R3(k.x), R3(k.y), R3(k.z)});
        return a;
    }
    double length_;
    bool loop_;
    std::vector<std::pair<std::string, json>> tracks_;
};

// The rest height of the pelvis for a size factor, and a bob of dy above (or below) it.
std::vector<Key> Bob(double s, double length, double dy, int beats = 1) {
    std::vector<Key> k;
    for (int i = 0; i <= beats * 2; ++i) k.push_back({length * i / (beats * 2), 0, 0.62 * s + ((i % 2) ? dy * s : 0), 0});
    return k;
}

std::vector<std::pair<std::string, Clip>> MakeClips() {
    std::vector<std::pair<std::string, Clip>> out;
    auto add = [&](const std::string& name, Clip c) { out.emplace_back(name, std::move(c)); };

    for (const double s : {1.1, 1.0}) {
        const bool hero = s > 1.0;
        const std::string prefix = hero ? "Duskhand_" : "Figure_";
        // Idle: breathing, a little sway of the arms; the hero holds its disc a little out.
        {
            Clip c(1.6, true);
            c.Pos("Root_M", Bob(s, 1.6, -0.008));
            c.SwingZ("Spine1_M", 0, 2).SwingZ("Head_M", -2, 2);
            c.SwingZ("Shoulder_L", -4, -8);
            if (hero) c.SwingZ("Shoulder_R", 14, 18).SwingZ("Elbow_R", 25, 30);
            else c.SwingZ("Shoulder_R", 4, 8);
            add(prefix + "Idle", std::move(c));
        }
        // Happy: hops with both arms up, waving.
        {
            Clip c(0.6, true);
            c.Pos("Root_M", Bob(s, 0.6, 0.07));
            c.SwingZ("Shoulder_L", -150, -130).SwingZ("Shoulder_R", 150, 130);
            c.SwingZ("Elbow_L", -10, 10).SwingZ("Elbow_R", 10, -10);
            c.SwingZ("Head_M", -6, 6);
            c.SwingZ("Hip_L", -6, -12).SwingZ("Hip_R", 6, 12);
            add(prefix + "Happy", std::move(c));
        }
    }
    const double h = 1.1;
    // Aim: the throwing arm out to the side, a lean back, a wide stance. The aim IK turns it further.
    {
        Clip c(0.8, true);
        c.Rot("Shoulder_R", {{0, 0, 0, 88}}).Rot("Elbow_R", {{0, 0, 0, 4}});
        c.Rot("Shoulder_L", {{0, 0, 0, -28}}).Rot("Elbow_L", {{0, 0, 0, 30}});
        c.SwingZ("Spine1_M", -6, -8).Rot("Head_M", {{0, 0, 0, 4}});
        c.Rot("Hip_L", {{0, 0, 0, -10}}).Rot("Hip_R", {{0, 0, 0, 10}});
        c.Pos("Root_M", {{0, 0, 0.6 * h, 0}});
        add("Duskhand_Aim", std::move(c));
    }
    // Throw: a whip of the arm through the release and a follow-through.
    {
        Clip c(0.5, false);
        c.Rot("Shoulder_R", {{0, 0, 0, 120}, {0.1, 0, 0, 80}, {0.25, 0, 0, 10}, {0.5, 0, 0, 20}});
        c.Rot("Elbow_R", {{0, 0, 0, 40}, {0.1, 0, 0, 0}, {0.25, 0, 0, -20}, {0.5, 0, 0, 10}});
        c.Rot("Spine1_M", {{0, 0, 0, -10}, {0.1, 0, 0, 4}, {0.25, 0, 0, 12}, {0.5, 0, 0, 2}});
        c.Rot("Shoulder_L", {{0, 0, 0, -40}, {0.25, 0, 0, -15}, {0.5, 0, 0, -8}});
        c.Rot("Hip_L", {{0, 0, 0, -10}, {0.25, 0, 0, -4}}).Rot("Hip_R", {{0, 0, 0, 10}, {0.25, 0, 0, 14}});
        c.Pos("Root_M", {{0, 0, 0.6 * h, 0}, {0.25, 0, 0.58 * h, 0}, {0.5, 0, 0.62 * h, 0}});
        add("Duskhand_Throw", std::move(c));
    }
    // Angry: hands on the hips, stamping, shaking the head.
    {
        Clip c(0.8, true);
        c.Pos("Root_M", Bob(h, 0.8, -0.02, 2));
        c.Rot("Shoulder_R", {{0, 0, 0, 38}}).Rot("Elbow_R", {{0, 0, 0, -85}});
        c.Rot("Shoulder_L", {{0, 0, 0, -38}}).Rot("Elbow_L", {{0, 0, 0, 85}});
        c.Rot("Head_M", {{0, 0, -15, 0}, {0.2, 0, 15, 0}, {0.4, 0, -15, 0}, {0.6, 0, 15, 0}, {0.8, 0, -15, 0}});
        c.SwingZ("Spine1_M", -3, 3);
        c.Rot("Hip_L", {{0, 0, 0, 0}, {0.2, 0, 0, -15}, {0.4, 0, 0, 0}});
        add("Duskhand_Angry", std::move(c));
    }
    // Cool: the home screen's flourish, a twirl of the disc over the head.
    {
        Clip c(1.2, false);
        c.Rot("Shoulder_R", {{0, 0, 0, 14}, {0.4, 0, 0, 165}, {0.8, 0, 0, 120}, {1.2, 0, 0, 14}});
        c.Rot("Elbow_R", {{0, 0, 0, 25}, {0.4, 0, 0, -20}, {0.8, 0, 0, 30}, {1.2, 0, 0, 25}});
        c.Rot("Head_M", {{0, 0, 0, 0}, {0.4, 0, 0, 10}, {1.2, 0, 0, 0}});
        c.Pos("Root_M", Bob(h, 1.2, 0.05));
        add("Duskhand_Cool", std::move(c));
    }

    // Enemies and hostages (size 1).
    const double s = 1.0;
    // Dance1: hips swing, arms up by turns.
    {
        Clip c(0.8, true);
        c.Pos("Root_M", {{0, -0.05, 0.62, 0}, {0.4, 0.05, 0.6, 0}, {0.8, -0.05, 0.62, 0}});
        c.SwingZ("Spine1_M", -10, 10).SwingZ("Head_M", 8, -8);
        c.SwingZ("Shoulder_L", -160, -110).SwingZ("Shoulder_R", 110, 160);
        c.SwingZ("Hip_L", -12, 4).SwingZ("Hip_R", -4, 12);
        add("Dance1", std::move(c));
    }
    // Dance2: the disco point, up and down across the body.
    {
        Clip c(1.0, true);
        c.Pos("Root_M", Bob(s, 1.0, -0.04, 2));
        c.Rot("Shoulder_R", {{0, 0, 0, 150}, {0.25, 0, 0, 30}, {0.5, 0, 0, 150}, {0.75, 0, 0, 30}, {1.0, 0, 0, 150}});
        c.Rot("Shoulder_L", {{0, 0, 0, -30}, {0.25, 0, 0, -150}, {0.5, 0, 0, -30}, {0.75, 0, 0, -150}, {1.0, 0, 0, -30}});
        c.SwingZ("Head_M", -10, 10).SwingZ("Spine1_M", 6, -6);
        c.SwingZ("Knee_L", 0, 20).SwingZ("Knee_R", -20, 0);
        add("Dance2", std::move(c));
    }
    // Scare1: cowering with the hands to the face, trembling.
    {
        Clip c(0.3, true);
        c.Pos("Root_M", {{0, 0, 0.57, 0}, {0.15, 0.01, 0.565, 0}, {0.3, 0, 0.57, 0}});
        c.Rot("Shoulder_L", {{0, 0, 0, -40}}).Rot("Elbow_L", {{0, 0, 0, 110}});
        c.Rot("Shoulder_R", {{0, 0, 0, 40}}).Rot("Elbow_R", {{0, 0, 0, -110}});
        c.SwingZ("Spine1_M", -3, 3).SwingZ("Head_M", 4, -4);
        c.Rot("Hip_L", {{0, 0, 0, -8}}).Rot("Hip_R", {{0, 0, 0, 8}}).Rot("Knee_L", {{0, 0, 0, 12}}).Rot("Knee_R", {{0, 0, 0, -12}});
        add("Scare1", std::move(c));
    }
    // Scare2: hands up, leaning away.
    {
        Clip c(0.4, true);
        c.SwingZ("Shoulder_L", -140, -146).SwingZ("Shoulder_R", 140, 146);
        c.SwingZ("Elbow_L", 20, 26).SwingZ("Elbow_R", -20, -26);
        c.SwingZ("Spine1_M", 8, 11).SwingZ("Head_M", 10, 14);
        c.Pos("Root_M", {{0, 0, 0.6, 0}, {0.2, 0.005, 0.595, 0}, {0.4, 0, 0.6, 0}});
        add("Scare2", std::move(c));
    }
    // LookAround1: a turn of the head to one side, then the other.
    {
        Clip c(1.3, false);
        c.Rot("Head_M", {{0, 0, 0, 0}, {0.3, 0, 55, 4}, {0.7, 0, 55, 4}, {1.0, 0, -55, -4}, {1.3, 0, 0, 0}});
        c.Rot("Spine1_M", {{0, 0, 0, 0}, {0.3, 0, 15, 0}, {1.0, 0, -15, 0}, {1.3, 0, 0, 0}});
        c.Rot("Shoulder_L", {{0, 0, 0, -6}, {0.65, 0, 0, -14}, {1.3, 0, 0, -6}});
        add("LookAround1", std::move(c));
    }
    // Laugh1: hands on the belly, bouncing with the head thrown back.
    {
        Clip c(0.5, true);
        c.Pos("Root_M", Bob(s, 0.5, -0.03, 2));
        c.Rot("Shoulder_L", {{0, 0, 0, -25}}).Rot("Elbow_L", {{0, 0, 0, 100}});
        c.Rot("Shoulder_R", {{0, 0, 0, 25}}).Rot("Elbow_R", {{0, 0, 0, -100}});
        c.Rot("Head_M", {{0, -18, 0, 0}, {0.125, -8, 0, 0}, {0.25, -18, 0, 0}, {0.375, -8, 0, 0}, {0.5, -18, 0, 0}});
        c.SwingZ("Spine1_M", -4, 4);
        add("Laugh1", std::move(c));
    }
    // Hostage_Cry: head down, hands to the face, shoulders shaking.
    {
        Clip c(0.6, true);
        c.Rot("Head_M", {{0, 22, 0, 0}, {0.3, 26, 0, 3}, {0.6, 22, 0, 0}});
        c.Rot("Shoulder_L", {{0, 0, 0, -22}}).Rot("Elbow_L", {{0, 0, 0, 125}, {0.3, 0, 0, 118}, {0.6, 0, 0, 125}});
        c.Rot("Shoulder_R", {{0, 0, 0, 22}}).Rot("Elbow_R", {{0, 0, 0, -125}, {0.3, 0, 0, -118}, {0.6, 0, 0, -125}});
        c.SwingZ("Spine1_M", -3, 3);
        c.Pos("Root_M", Bob(s, 0.6, -0.015, 2));
        add("Hostage_Cry", std::move(c));
    }
    // Hostage_Shock: a jittering jolt, arms thrown out.
    {
        Clip c(0.2, true);
        c.Rot("Shoulder_L", {{0, 0, 0, -70}, {0.05, 0, 0, -95}, {0.1, 0, 0, -60}, {0.15, 0, 0, -100}, {0.2, 0, 0, -70}});
        c.Rot("Shoulder_R", {{0, 0, 0, 95}, {0.05, 0, 0, 60}, {0.1, 0, 0, 100}, {0.15, 0, 0, 65}, {0.2, 0, 0, 95}});
        c.Rot("Head_M", {{0, 0, 0, 10}, {0.05, 0, 0, -12}, {0.1, 0, 0, 8}, {0.15, 0, 0, -10}, {0.2, 0, 0, 10}});
        c.SwingZ("Spine1_M", -6, 6);
        c.SwingZ("Hip_L", -10, 0).SwingZ("Hip_R", 0, 10);
        c.Pos("Root_M", {{0, 0, 0.64, 0}, {0.1, 0, 0.6, 0}, {0.2, 0, 0.64, 0}});
        add("Hostage_Shock", std::move(c));
    }
    // Hostage_Hopeless: slumped, head hanging, a slow sway.
    {
        Clip c(2.0, true);
        c.Rot("Spine1_M", {{0, 20, 0, -3}, {1.0, 24, 0, 3}, {2.0, 20, 0, -3}});
        c.Rot("Head_M", {{0, 30, 0, 0}, {1.0, 34, 0, 0}, {2.0, 30, 0, 0}});
        c.Rot("Shoulder_L", {{0, 12, 0, -3}}).Rot("Shoulder_R", {{0, 12, 0, 3}});
        c.Rot("Hip_L", {{0, 0, 0, -4}}).Rot("Hip_R", {{0, 0, 0, 4}});
        c.Pos("Root_M", {{0, 0, 0.58, 0}});
        add("Hostage_Hopeless", std::move(c));
    }
    return out;
}

// ---- controllers ---------------------------------------------------------------------------------

json State(const std::string& name, const std::string& clip, const std::string& condition) {
    return {{"name", name}, {"clip", clip}, {"condition", condition}};
}

json Controller(std::vector<json> states) {
    return {{"default", "Idle"}, {"crossFade", 0.15}, {"states", states}};
}

// ---- materials and data --------------------------------------------------------------------------

struct Mat {
    std::string name, color;
};

const std::vector<std::string> kDuskhandSkins = {"#3a7bd5", "#2fb36b", "#e8a33d", "#9b59d0"};
const std::vector<Mat> kVillains = {{"Grinmask", "#8e1b1b"}, {"Pikette", "#a0236e"},  {"Dunevar", "#5e3a96"},
                                    {"Halvard", "#1f4e79"},  {"Gravemor", "#2e5a34"}, {"Brandeus", "#8a4b12"},
                                    {"ZombieBoy", "#4f7a3a"}, {"Swinewight", "#8c3a50"}, {"Foundrex", "#3d3d4e"}};
const std::vector<Mat> kCivilians = {{"Girl", "#f4a7b9"},   {"Palewick", "#ece6d6"}, {"Ostrel", "#f6d28b"}, {"Fennimo", "#a8d8c8"},
                                     {"Lirrap", "#c7b7e8"}, {"Torvey", "#f2b48a"},   {"Wendalo", "#a9c9ec"}, {"Zembra", "#d6e8a4"},
                                     {"Quillet", "#d9c2a3"}, {"Lenshead", "#bcc6cf"}};

// ---- writing -------------------------------------------------------------------------------------

bool Write(const fs::path& file, const json& j) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << j.dump(1) << "\n";
    if (!out) {
        std::cerr << "figuregen: cannot write " << file << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: figuregen <assets folder>\n";
        return 2;
    }
    const fs::path assets = argv[1];
    bool ok = true;

    // Materials.
    auto material = [&](const std::string& name, const std::string& color) {
        ok = Write(assets / "Materials" / ("Figure_" + name + ".json"), {{"color", color}, {"lit", true}}) && ok;
    };
    for (size_t i = 0; i < kDuskhandSkins.size(); ++i) material("Duskhand_" + std::to_string(i), kDuskhandSkins[i]);
    for (const Mat& m : kVillains) material("Enemy_" + m.name, m.color);
    for (const Mat& m : kCivilians) material("Hostage_" + m.name, m.color);
    material("Enemy_Mask", "#16161c");
    material("Enemy_Eyes", "#f4efe2");

    // Figures.
    const std::vector<Look> looks = {{Kind::Duskhand, "Duskhand", "Player", "Materials/Figure_Duskhand_0", 1.1},
                                     {Kind::Enemy, "Enemy", "Enemy", "Materials/Figure_Enemy_Grinmask", 1.0},
                                     {Kind::Hostage, "Hostage", "Civilian", "Materials/Figure_Hostage_Ostrel", 1.0},
                                     {Kind::Lenshead, "LensheadHostage", "Civilian", "Materials/Figure_Hostage_Lenshead", 1.0}};
    for (const Look& L : looks) ok = Write(assets / "Prefabs" / "Figures" / (L.name + ".json"), MakeFigure(L)) && ok;

    // Clips and controllers.
    for (const auto& [name, clip] : MakeClips()) ok = Write(assets / "Anim" / "Clips" / (name + ".json"), clip.ToJson()) && ok;
    ok = Write(assets / "Anim" / "Duskhand.json",
               Controller({State("Throw", "Duskhand_Throw", "IsThrow"), State("Aim", "Duskhand_Aim", "IsAim"),
                           State("Happy", "Duskhand_Happy", "IsHappy"), State("Angry", "Duskhand_Angry", "IsAngry"),
                           State("Cool", "Duskhand_Cool", "IsCool"), State("Idle", "Duskhand_Idle", "IsIdle")})) &&
         ok;
    // The enemy's clips named Dance1, LookAround1, Scare1 and Laugh1 are the slots a picked variant replaces.
    ok = Write(assets / "Anim" / "Enemy.json",
               Controller({State("Dance", "Dance1", "IsDance"), State("Scare", "Scare1", "IsScare"),
                           State("LookAround", "LookAround1", "IsLookAround"), State("Laugh", "Laugh1", "IsLaugh"),
                           State("Idle", "Figure_Idle", "IsIdle")})) &&
         ok;
    ok = Write(assets / "Anim" / "Hostage.json",
               Controller({State("Cry", "Hostage_Cry", "IsCry"), State("Shock", "Hostage_Shock", "IsShock"),
                           State("Happy", "Figure_Happy", "IsHappy"), State("Hopeless", "Hostage_Hopeless", "IsHopeless"),
                           State("Scare", "Scare1", "IsScare"), State("Idle", "Figure_Idle", "IsIdle")})) &&
         ok;

    // Character data.
    json data;
    data["heroData"] = json::array();
    for (size_t i = 0; i < kDuskhandSkins.size(); ++i)
        data["heroData"].push_back({{"hero", "Duskhand"}, {"id", i}, {"material", "Materials/Figure_Duskhand_" + std::to_string(i)}});
    // Voltclad's four skins are worn by its home-screen preview (tools/figures/previewgen.cpp).
    for (int i = 0; i < 4; ++i)
        data["heroData"].push_back({{"hero", "Voltclad"}, {"id", i}, {"material", "Materials/Preview_Voltclad_" + std::to_string(i)}});
    data["enemyData"] = json::array();
    for (const Mat& m : kVillains) data["enemyData"].push_back({{"villain", m.name}, {"material", "Materials/Figure_Enemy_" + m.name}});
    data["civilianData"] = json::array();
    for (const Mat& m : kCivilians) data["civilianData"].push_back({{"civilian", m.name}, {"material", "Materials/Figure_Hostage_" + m.name}});
    data["enemyAnimationData"] = json::array({{{"type", "IsScare"}, {"clip", "Anim/Clips/Scare1"}},
                                              {{"type", "IsScare"}, {"clip", "Anim/Clips/Scare2"}},
                                              {{"type", "IsDance"}, {"clip", "Anim/Clips/Dance1"}},
                                              {{"type", "IsDance"}, {"clip", "Anim/Clips/Dance2"}},
                                              {{"type", "IsLookAround"}, {"clip", "Anim/Clips/LookAround1"}},
                                              {{"type", "IsLaugh"}, {"clip", "Anim/Clips/Laugh1"}}});
    data["heroAnimationData"] = json::array({{{"type", "IsCool"}, {"clip", "Anim/Clips/Duskhand_Cool"}},
                                             {{"type", "IsCool"}, {"clip", "Anim/Clips/Preview_Duskhand_Cool2"}},
                                             {{"type", "IsCool"}, {"clip", "Anim/Clips/Preview_Duskhand_Cool3"}}});
    ok = Write(assets / "Data" / "Characters.json", data) && ok;
    // No Duskhand skin wears a special head or cannon; the lists stay empty until a hero's skins do.
    ok = Write(assets / "Data" / "CharactersPlunko.json",
               {{"lensheadHeads", json::array()}, {"hornheadHeads", json::array()}, {"hornheadCanons", json::array()}}) &&
         ok;

    return ok ? 0 : 1;
}
