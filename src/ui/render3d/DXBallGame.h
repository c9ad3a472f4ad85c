#pragma once
// CDXBallGame: scene 11, a game of two paddles and a ball. The computer plays both paddles,
// each aiming where its simulated copy meets a simulated copy of the ball, until W or S hands
// the right one to the user for eight seconds. The left player is the product, the right one
// the playing file's artist; the paddles wear the playing file's picture, and "New Game",
// "Dead Ball" and "<name> Scored!" float up through the game's caption list.
// Thread: the drawing thread (the scene's owner).

#include "core/Random.h"
#include "core/WString.h"
#include "ui/render3d/DXObject.h"

class CDXCaptionList;
class CDXMeshObject;
class CDXTextureObject;

inline constexpr float kDXTakeoverMs = 8000.0F;
inline constexpr float kDXServeDelayMs = 3000.0F;

class CDXBallGame final : public CDXObject {
public:
    explicit CDXBallGame(CDXCore* pEngine);

    int Animate(float fElapsedMs) override;
    int Draw(int nPass) override;

    // Scores back to 0, the right player named after the playing file's artist, a serve.
    void NewGame();
    void Serve();
    CDXMotion& GetBall() { return m_ball; }
    CDXMotion& GetLeftPaddle() { return m_left; }
    CDXMotion& GetRightPaddle() { return m_right; }
    int GetLeftScore() const { return m_nLeftScore; }
    // Serves of their own seed, for frames a test or a benchmark can draw again.
    void SeedRandom(uint32_t nSeed) { m_random.Seed(nSeed); }
    int GetRightScore() const { return m_nRightScore; }
    const CWString& GetLeftName() const { return m_strLeftName; }
    const CWString& GetRightName() const { return m_strRightName; }
    float GetTakeoverMs() const { return m_fTakeoverMs; }
    float GetServeDelayMs() const { return m_fServeDelayMs; }
    CDXCaptionList* GetCaptions() const { return m_pCaptions; }
    // The height at which the paddle would meet the ball, or -2 when it cannot in 5 s.
    static float PredictMeeting(const CDXMotion& ball, const CDXMotion& paddle, float* pfPaddleY);

private:
    void Message(const CWString& strText);
    // Turns the ball back off the paddle the swept step hits; false when neither.
    bool Bounce(float fElapsedMs);
    void PlayPaddle(CDXMotion& paddle);
    void MoveRightPaddle(float fElapsedMs);
    void PullPaddle(CDXMotion& paddle, float fY, float fStrength, float fDecay);

    CDXMotion m_ball, m_left, m_right;
    CDXMeshObject* m_pLeftMesh;
    CDXMeshObject* m_pRightMesh;
    CDXMeshObject* m_pBallMesh;
    CDXTextureObject* m_pTexture;
    CDXCaptionList* m_pCaptions;
    CWString m_strLeftName, m_strRightName = u"Playing Artist";
    int m_nLeftScore = 0, m_nRightScore = 0;
    float m_fTakeoverMs = 0.0F;
    float m_fServeDelayMs = 0.0F;
    bool m_bStarted = false;
    CRandom m_random;
};
