using System.Collections;
using KavexEngine;

// The demo game's one script: it shows in the player log that scripts wake,
// start, update and resume coroutines, and that they see the keyboard.
public class Demo : MonoBehaviour
{
    int m_Updates;

    void Awake()
    {
        Debug.Log("Demo: Awake");
    }

    void Start()
    {
        Debug.Log("Demo: Start");
        StartCoroutine(ResumeAfterHalfASecond());
    }

    // Logs the first update and then every 60th (the 61st, the 121st, ...),
    // about once a second at the player's 60 frames a second, with the
    // number of the update.
    void Update()
    {
        ++m_Updates;
        if (m_Updates % 60 == 1)
            Debug.Log("Demo: Update " + m_Updates);
        // What the player types reaches the script (in a window; batch mode
        // reads no keyboard).
        if (Input.GetKeyDown("space"))
            Debug.Log("Demo: space pressed");
    }

    IEnumerator ResumeAfterHalfASecond()
    {
        yield return new WaitForSeconds(0.5f);
        Debug.Log("Demo: coroutine resumed");
    }
}
